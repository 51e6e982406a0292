/*
 * Turns telemetry numbers into what the status controls show: one corner's fields picked from the
 * record, texts cut to their place, a limited needle angle and a temperature's colour. The
 * functions keep no state. A temperature passes through band and then tyreColour; boundedText and
 * the psi text build on decimalText, which settles the sign of zero.
 */
#include "controls/CarStatusCommon.h"

#include "telemetry/TelemetryRecord.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace carstatus {

CornerValues cornerValues(const TelemetryRecord& t, Corner c)
{
    // Filled by position: the order must match CornerValues, and as all six are doubles a swap
    // would still compile.
    switch (c) {
    case Corner::FL: return {t.flTemp, t.flBrakeTemp, t.flKPA, t.flWear, t.dmgBrakeFL, t.dmgSuspensionFL};
    case Corner::FR: return {t.frTemp, t.frBrakeTemp, t.frKPA, t.frWear, t.dmgBrakeFR, t.dmgSuspensionFR};
    case Corner::RL: return {t.rlTemp, t.rlBrakeTemp, t.rlKPA, t.rlWear, t.dmgBrakeRL, t.dmgSuspensionRL};
    case Corner::RR: return {t.rrTemp, t.rrBrakeTemp, t.rrKPA, t.rrWear, t.dmgBrakeRR, t.dmgSuspensionRR};
    }
    return {};
}

QString decimalText(double v)
{
    if (v == 0)
        return QStringLiteral("0"); // never "-0"
    return QString::number(v, 'g', 14);
}

std::optional<QString> boundedText(double v, int digits, int maxChars)
{
    if (!std::isfinite(v))
        return std::nullopt;
    if (std::abs(v) >= std::pow(10.0, digits))
        return QStringLiteral("--");
    QString s = decimalText(v);
    // Fewer decimals until it fits; the whole part always does.
    for (int d = 14; s.size() > maxChars && d >= 0; --d) {
        // Each pass formats v afresh, so roundings do not add up: 1888.54 in six characters ends
        // at one decimal, 1888.5.
        s = QString::number(v, 'f', d);
        // Without a point the zeros belong to the number: 1200 would shrink to 12.
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        // -0.000012 in six characters gets down to -0.0000, which is stripped to -0.
        if (s == QLatin1String("-0"))
            s = QStringLiteral("0");
    }
    return s;
}

std::optional<double> needleStop(double rotation)
{
    // clamp would pass NaN through; the infinities stop at a full turn.
    if (std::isnan(rotation))
        return std::nullopt;
    return std::clamp(rotation, -360.0, 360.0);
}

QString tyrePressureText(double kPa, bool useBar)
{
    if (!std::isfinite(kPa))
        return QStringLiteral("--");
    if (useBar) {
        const double bar = kPa * 0.01;
        // From 99.995 on, two decimals would round up to 100.00.
        return std::abs(bar) < 99.995 ? QString::asprintf("%.2f", bar) + QStringLiteral(" Bar") : QStringLiteral("--");
    }
    const double psi = std::floor(kPa * 0.145037738);
    return std::abs(psi) <= 9999 ? decimalText(psi) + QStringLiteral(" Psi") : QStringLiteral("--");
}

Band band(double t, double low, double high)
{
    if (t > high)
        return Band::Hot;
    if (t < low)
        return Band::Cold;
    return Band::InRange;
}

QColor tyreColour(Band b, qreal a)
{
    switch (b) {
    case Band::Hot: return red(a);
    case Band::Cold: return lightBlue(a);
    case Band::InRange: break;
    }
    return green(a);
}

plat::Group* requireLayer(plat::Group* parentLayer)
{
    if (!parentLayer)
        throw std::invalid_argument("You must specify a display group");
    return parentLayer;
}

} // namespace carstatus
