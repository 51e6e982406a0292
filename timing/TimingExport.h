#pragma once
// What the exports of both timing controls share: lines ending in CR LF, padded columns,
// the session header lines, the export file name and the delivery (a file in the caches
// folder on "Win", the clipboard elsewhere).
#include "timing/TimingSession.h"

#include <QDateTime>
#include <QString>
#include <functional>

struct Shell;

namespace timing {

// The local date and time an export is stamped with; tests give a fixed one.
using WallClock = std::function<QDateTime()>;
QDateTime localNow();

// An export's text, line by line; every line ends in CR LF, the last one too.
class ExportText {
public:
    void line(const QString& text = {})
    {
        text_ += text;
        text_ += QLatin1String("\r\n");
    }
    const QString& text() const { return text_; }

private:
    QString text_;
};

// text right-aligned in width (never cut: a longer text stays whole).
QString alignRight(const QString& text, int width);
// text left-aligned in width (never cut).
QString alignLeft(const QString& text, int width);

// The C library's "%c" form of a local date and time.
QString exportDateText(const QDateTime& local);
// prefix + "%Y-%m-%d_%H-%M-%S" + ".csv" for "csv", ".txt" otherwise. Only the fixed prefix
// and the time make the name: nothing from telemetry reaches a path.
QString exportFileName(const QString& prefix, const QDateTime& local, const QString& statsFormat);

// The first five lines of an export (session, track, class, date, an empty line).
void csvHeader(ExportText& out, const ExportHeader& header, const QString& date);
void textHeader(ExportText& out, const ExportHeader& header, const QString& date);

// On "Win": writes the text whole to a file in the caches folder and confirms it in an
// alert ("Export Complete", confirmText + path, "Open Export File" / "OK"); a file that
// cannot be written is only logged. Elsewhere: the clipboard.
void deliverExport(Shell& shell, const QString& text, const QString& prefix, const QString& confirmText,
                   const QString& statsFormat, const QDateTime& local);

} // namespace timing
