/*
 * Builds the parts that the timing exports have in common and hands over the finished text. A
 * caller reads the local time once, turns it into text with exportDateText, has csvHeader or
 * textHeader write the opening lines into an ExportText, and passes the complete text to
 * deliverExport. The same time goes into the date line and the file name, so the two agree.
 * Nothing is kept between calls.
 */
#include "timing/TimingExport.h"

#include "app/Shell.h"
#include "app/config.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Services.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <ctime>

namespace timing {

QDateTime localNow() { return QDateTime::currentDateTime(); }

QString alignRight(const QString& text, int width) { return text.rightJustified(width, QLatin1Char(' ')); }
QString alignLeft(const QString& text, int width) { return text.leftJustified(width, QLatin1Char(' ')); }

QString exportDateText(const QDateTime& local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    std::tm tm{};
    tm.tm_year = d.year() - 1900;
    tm.tm_mon = d.month() - 1;
    tm.tm_mday = d.day();
    tm.tm_hour = t.hour();
    tm.tm_min = t.minute();
    tm.tm_sec = t.second();
    // Qt counts Monday as 1 up to Sunday as 7, while tm_wday starts with Sunday as 0: the
    // remainder turns 7 into 0 and leaves 1 to 6 alone.
    tm.tm_wday = d.dayOfWeek() % 7;
    tm.tm_yday = d.dayOfYear() - 1;
    tm.tm_isdst = -1;
    char buf[128];
    // strftime returns 0 when the text does not fit and leaves the buffer unspecified; with n as
    // the length the result is then an empty string.
    const size_t n = std::strftime(buf, sizeof buf, "%c", &tm);
    return QString::fromLocal8Bit(buf, qsizetype(n));
}

QString exportFileName(const QString& prefix, const QDateTime& local, const QString& statsFormat)
{
    return prefix + local.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))
        + (statsFormat == QLatin1String("csv") ? QStringLiteral(".csv") : QStringLiteral(".txt"));
}

void csvHeader(ExportText& out, const ExportHeader& h, const QString& date)
{
    QString session = QStringLiteral("Session, ") + sessionName(h.sessionState);
    // A timed event wins over a lap count, and with neither known the line ends after the session
    // name. The 'g' format prints 12 laps as 12, without decimals.
    if (h.eventTime > 0)
        session += QStringLiteral(", Time, ") + GLOBALFUNC_msToEventTimeStr(h.eventTime);
    else if (h.laps > 0)
        session += QStringLiteral(", Laps, ") + QString::number(h.laps, 'g', 15);
    out.line(session);
    out.line(QStringLiteral("Track, ") + h.trackName + QStringLiteral(", ") + h.trackVar);
    out.line(QStringLiteral("Class, ") + h.carClass + QStringLiteral(", ") + h.carName);
    out.line(QStringLiteral("Date, ") + date);
    out.line();
}

void textHeader(ExportText& out, const ExportHeader& h, const QString& date)
{
    QString session = QStringLiteral("Session:  ") + sessionName(h.sessionState);
    if (h.eventTime > 0)
        session += QStringLiteral(", Time: ") + GLOBALFUNC_msToEventTimeStr(h.eventTime);
    else if (h.laps > 0)
        session += QStringLiteral(", ") + QString::number(h.laps, 'g', 15) + QStringLiteral(" Laps");
    out.line(session);
    out.line(QStringLiteral("Track:    ") + h.trackName + QStringLiteral(", ") + h.trackVar);
    out.line(QStringLiteral("Class:    ") + h.carClass + QStringLiteral(", ") + h.carName);
    out.line(QStringLiteral("Date:     ") + date);
    out.line();
}

void deliverExport(Shell& shell, const QString& text, const QString& prefix, const QString& confirmText,
                   const QString& statsFormat, const QDateTime& local)
{
    if (shell.platform != QLatin1String("Win")) {
        if (shell.clipboard && shell.alerts)
            GLOBALFUNC_copyToClipboard(text, *shell.clipboard, *shell.alerts, shell.simulator);
        return;
    }
    if (!shell.paths)
        return;
    const QString path = shell.paths->cachesFile(exportFileName(prefix, local, statsFormat));
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Binary: the lines carry their own CR LF.
    QSaveFile file(path);
    // The steps stop at the first failure. QSaveFile replaces the target in commit, so a failed
    // export leaves an earlier file of that name as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        plat::log(QStringLiteral("TimingChart - could not write the export file ") + path);
        return;
    }
    if (!shell.alerts)
        return;
    // The button may be pressed after this function has returned, so the callback holds copies of
    // the pointer and the path instead of the shell reference. The opener itself must still exist
    // then.
    plat::FileOpener* files = shell.files;
    shell.alerts->show(QStringLiteral("Export Complete"), confirmText + path,
                       {QStringLiteral("Open Export File"), QStringLiteral("OK")}, [files, path](int button) {
                           if (button == 0 && files)
                               files->openFile(path);
                       });
}

} // namespace timing
