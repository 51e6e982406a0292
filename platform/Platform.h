#pragma once
// Platform identity and the launch options.
#include <QString>
#include <QStringList>

namespace plat {

// "Win" on Windows, "Android" on Android, "iPhone OS" on iOS; any other system reports
// its own name ("Linux", "macOS"...), which matches none of the platform branches.
QString nativePlatformName();

struct LaunchOptions {
    QString platform;    // --platform NAME (or --platform=NAME): "" keeps the native name
    bool simulator = false; // --simulator
    QString dataDir;     // --data-dir DIR: root of the documents and caches folders
    QStringList others;  // every other argument, argv[0] included, in order
    QStringList errors;  // options without their value
};

// Reads the options from the whole argument list (argv[0] first).
LaunchOptions parseLaunchOptions(const QStringList& arguments);

// Qt reads "--platform NAME" as its own display plugin option and stops when no plugin
// has that name, so these options are taken out of argv before the QApplication is made.
// Removes them in place (argv[argc] stays null) and returns what they said.
LaunchOptions takeLaunchOptions(int& argc, char** argv);

} // namespace plat
