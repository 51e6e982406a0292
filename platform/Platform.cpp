/*
 * Names the operating system and reads the program's own options from the command line. Both
 * parsers pass each argument after the program name to readOption, collect what it does not know
 * in others, and step on by the count it returns; takeLaunchOptions also removes the recognised
 * ones from argv.
 */
#include "Platform.h"

#include <QSysInfo>

namespace plat {

QString nativePlatformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Win");
#elif defined(Q_OS_ANDROID)
    // Tested before Linux, since Qt defines Q_OS_LINUX on Android too.
    return QStringLiteral("Android");
#elif defined(Q_OS_IOS)
    return QStringLiteral("iPhone OS");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("Linux");
#else
    QString k = QSysInfo::kernelType();
    if (!k.isEmpty())
        k[0] = k[0].toUpper();
    return k.isEmpty() ? QStringLiteral("Unknown") : k;
#endif
}

namespace {

// How many arguments the option at i takes up (0 when it is not one of ours).
int readOption(const QStringList& args, int i, LaunchOptions& out)
{
    const QString& a = args.at(i);
    auto valued = [&](const QString& name, QString& target) -> int {
        if (a.startsWith(name + QLatin1Char('='))) {
            target = a.mid(name.size() + 1);
            return 1;
        }
        if (a != name)
            return 0;
        // A next argument starting with "--" is left to be read as an option itself. The "=" form
        // has no such check, so its value may be empty or begin with dashes.
        if (i + 1 >= args.size() || args.at(i + 1).startsWith(QLatin1String("--"))) {
            out.errors << name + QStringLiteral(" needs a value");
            return 1;
        }
        target = args.at(i + 1);
        return 2;
    };
    if (a == QLatin1String("--simulator")) {
        out.simulator = true;
        return 1;
    }
    if (const int n = valued(QStringLiteral("--platform"), out.platform))
        return n;
    return valued(QStringLiteral("--data-dir"), out.dataDir);
}

} // namespace

LaunchOptions parseLaunchOptions(const QStringList& args)
{
    LaunchOptions out;
    for (int i = 0; i < args.size();) {
        const int n = i == 0 ? 0 : readOption(args, i, out);
        if (n == 0)
            out.others << args.at(i++);
        else
            i += n;
    }
    return out;
}

LaunchOptions takeLaunchOptions(int& argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    LaunchOptions out;
    int kept = 0;
    for (int i = 0; i < argc;) {
        const int n = i == 0 ? 0 : readOption(args, i, out);
        if (n == 0) {
            out.others << args.at(i);
            // kept never passes i, so the kept pointers can move down in place without overwriting
            // unread ones.
            argv[kept++] = argv[i++];
        } else {
            i += n;
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return out;
}

} // namespace plat
