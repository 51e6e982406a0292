#include "controls/CarStatusCommon.h"

#include "telemetry/TelemetryRecord.h"

#include <cmath>
#include <stdexcept>

namespace carstatus {

CornerValues cornerValues(const TelemetryRecord& t, Corner c)
{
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

QString tyrePressureText(double kPa, bool useBar)
{
    if (!std::isfinite(kPa))
        return QStringLiteral("--");
    if (useBar)
        return QString::asprintf("%.2f", kPa * 0.01) + QStringLiteral(" Bar");
    return decimalText(std::floor(kPa * 0.145037738)) + QStringLiteral(" Psi");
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
