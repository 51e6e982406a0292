#include "config.h"

#include "platform/core/Log.h"
#include "platform/core/Services.h"
#include "telemetry/Constants.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// Far beyond any session; a time past it came from a hostile or broken sender and would
// print as hundreds of digits.
constexpr double kLongestTime = 1e6;

bool noTime(const std::optional<double>& ms)
{
    return !ms || *ms == -1 || !std::isfinite(*ms) || std::fabs(*ms) >= kLongestTime;
}

// Only "%f" forms reach the printf below, whatever a caller passes.
bool isSecondsFormat(const char* fmt)
{
    static const QRegularExpression re(QStringLiteral("^%0?\\d{0,2}(\\.\\d{1,2})?f$"));
    return fmt && re.match(QLatin1String(fmt)).hasMatch();
}

} // namespace

QString GLOBALFUNC_msToTimeStr(std::optional<double> ms, const char* dpsFmt)
{
    if (noTime(ms))
        return QStringLiteral("-:--.---");
    const char* fmt = isSecondsFormat(dpsFmt) ? dpsFmt : "%.3f";

    // Round to the shown decimals before splitting, so 69.96 with "%.1f" is 1:10.0 and
    // 119.96 is 2:00.0 rather than a carry into the seconds field.
    const double t = QString::asprintf(fmt, *ms).toDouble();
    const double minutes = std::floor(t / 60);
    const double seconds = t - 60 * minutes;
    const QString secText = QString::asprintf(fmt, seconds);
    if (minutes > 0)
        return QString::number(minutes, 'f', 0) + (seconds >= 10 ? QStringLiteral(":") : QStringLiteral(":0"))
            + secText;
    return secText;
}

QString GLOBALFUNC_msToEventTimeStr(std::optional<double> ms)
{
    if (noTime(ms))
        return QStringLiteral("-:--");
    const double t = *ms;
    const double hours = std::floor(t / 3600);
    // Clamped only so that precision lost on absurd inputs cannot overflow an int.
    const int minutes = int(std::clamp(std::floor((t - 3600 * hours) / 60), 0.0, 59.0));
    const int seconds = int(std::clamp(std::floor(t - 3600 * hours - 60 * minutes), 0.0, 59.0));
    if (hours > 0)
        return QString::number(hours, 'f', 0) + QString::asprintf(":%02d:%02d", minutes, seconds);
    if (minutes > 0)
        return QString::asprintf("%d:%02d", minutes, seconds);
    return QString::number(seconds);
}

void GLOBALFUNC_copyToClipboard(const QString& inString, plat::Clipboard& clipboard, plat::Alerts& alerts,
                                bool simulator)
{
    if (simulator) {
        plat::log(QStringLiteral("\r\n") + inString);
        return;
    }
    if (clipboard.setText(inString)) {
        plat::log(QStringLiteral("MAIN:CopyToClipboard - no errors during copy operation"));
        return;
    }
    plat::log(QStringLiteral("MAIN:CopyToClipboard - An error occured copying data to the clipboard!"));

    // One "." per byte, so a two-byte character becomes "..".
    QByteArray bytes = inString.toUtf8();
    for (char& c : bytes) {
        if (static_cast<unsigned char>(c) > 127)
            c = '.';
    }
    if (clipboard.setText(QString::fromLatin1(bytes))) {
        plat::log(QStringLiteral("MAIN:CopyToClipboard - ascii only copy to clipboard successful"));
        return;
    }
    plat::log(QStringLiteral("MAIN:CopyToClipboard - ascii only copy failed as well!"));
    alerts.show(QStringLiteral("Warning"),
                QStringLiteral("An unexpected error occured copying data to the clipboard!"),
                {QStringLiteral("OK")});
}

QString sessionAbbreviation(double sessionState)
{
    if (sessionState == SESSION_PRACTICE)
        return QStringLiteral("PRAC");
    if (sessionState == SESSION_TEST)
        return QStringLiteral("TEST");
    if (sessionState == SESSION_QUALIFY)
        return QStringLiteral("QUAL");
    if (sessionState == SESSION_TIME_ATTACK)
        return QStringLiteral("TIME");
    return {};
}
