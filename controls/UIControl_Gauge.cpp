#include "controls/UIControl_Gauge.h"

#include "app/ConfigManager.h"
#include "app/Shell.h"
#include "controls/CarStatusCommon.h"
#include "controls/Font.h"
#include "platform/Display.h"
#include "telemetry/TelemetryRecord.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

const QString& checkedKind(const QString& kind)
{
    if (kind != QLatin1String("oil") && kind != QLatin1String("water"))
        throw std::invalid_argument("Unknown gauge type: " + kind.toStdString());
    return kind;
}

} // namespace

UIControl_Gauge::UIControl_Gauge(Shell& shell, const QString& gaugeType, plat::Group* parentLayer, double x,
                                 double y)
    : plat::Group(requireDisplayGroup(parentLayer)), shell_(shell), kind_(checkedKind(gaugeType)),
      oil_(gaugeType == QLatin1String("oil"))
{
    plat::Assets& assets = *shell.assets;
    setPosition(x, y);
    body_ = new plat::Image(assets, kind_ + QStringLiteral("_gauge2.png"), SIZE, SIZE, this);
    face_ = new plat::Image(assets, kind_ + QStringLiteral("_gaugeface.png"), SIZE, SIZE, this);
    markings_ = new plat::Image(assets, kind_ + QStringLiteral("_gaugemarkings.png"), SIZE, SIZE, this);
    needle_ = new plat::Image(assets, QStringLiteral("tachoneedle.png"), RoundDial::SIZE, RoundDial::SIZE, this);
    needle_->setScale(0.4);
    value_ = newText(shell, {this, QStringLiteral("--"), 40, 32, 0, 0, QString::fromLatin1(DIAL_LCD_FONT), 24, {}});
    value_->setFillColor(dialLcdColor());
    unit_ = newText(shell, {this, shell.degreeSymbol + QStringLiteral("C"), 64, 16, 0, 0, QStringLiteral("systemFontBold"),
                            14, {}});
    unit_->setFillColor(plat::grey(0.54));

    updateOptions();
}

void UIControl_Gauge::update(const TelemetryRecord* telemetry)
{
    if (telemetry)
        update(*telemetry);
}

void UIControl_Gauge::update(const TelemetryRecord& telemetry)
{
    const double kpa = oil_ ? telemetry.oilKPA : telemetry.waterKPA;
    // Infinities too keep the needle where it is; absurd pressures stop it at a full turn.
    if (std::isfinite(kpa))
        if (const auto r = carstatus::needleStop(kpa * DEGREES_PER_KPA))
            needle_->setRotation(*r);
    if (const auto text = carstatus::temperatureText(oil_ ? telemetry.oilTemp : telemetry.waterTemp)) {
        value_->setText(*text);
        placeUnit();
    }
}

// The unit stays at its place for one digit; each further character moves it right by about
// a digit's ink (three digits ran into "°F", two touched it at the corner). By the count, not
// the measure, so that every text renderer puts it at the same place.
void UIControl_Gauge::placeUnit()
{
    constexpr double kUnitX = 64, kPerChar = 10;
    unit_->setX(kUnitX + kPerChar * std::max<qsizetype>(0, value_->text().size() - 1));
}

void UIControl_Gauge::updateOptions()
{
    faceColor_ = readFaceColor(shell_.CONFIGMGR);
    face_->setFillColor(faceColor_.toQColor());
    // The light markings show only on the black face.
    markings_->setFillColor(faceColor_.isBlack() ? plat::rgba(0.7, 0.7, 0.72, 1) : plat::rgba(1, 1, 1, 0));
    degF_ = shell_.CONFIGMGR && shell_.CONFIGMGR->getToggle(QStringLiteral("useDegF"));
    unit_->setText(shell_.degreeSymbol + (degF_ ? QStringLiteral("F") : QStringLiteral("C")));
    placeUnit();
}
