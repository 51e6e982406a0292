/*
 * Turns stored button assignments into navigation codes. rebuild reads each slot's type and value:
 * keyboard keys go out through the hooks, while pad buttons become entries in btnMap_ plus one
 * combined mask per pad field. padEdges then uses those masks to discard irrelevant changes before
 * processBtnMap compares each mapping with its previous state. companionSignal is independent of
 * the mappings and keeps its own sequence number.
 */
#include "telemetry/ButtonMapping.h"

#include "platform/core/Log.h"
#include "platform/core/Services.h"
#include "telemetry/JsonValues.h"

namespace {

// The record's pad fields are whole numbers from the decoder; anything else reads as 0.
quint32 padBits(double v)
{
    return quint32(json::wholeNumberIn(v, 0, 0xFFFFFFFF).value_or(0));
}

// The result also indexes masks_ and the last-value arrays, so the PadType values must stay 0 to
// 2. Matching is exact and case-sensitive.
std::optional<int> padTypeOf(const QString& type)
{
    if (type == u"Joypad")
        return PAD_JOYPAD;
    if (type == u"DPad")
        return PAD_DPAD;
    if (type == u"Joypad2")
        return PAD_JOYPAD2;
    return std::nullopt;
}

} // namespace

const std::array<MappingSlot, 10>& ButtonMapping::mappingSlots()
{
    static const std::array<MappingSlot, 10> table{{
        {"NextPagePadType", "NextPagePadValue", 200},
        {"PrevPagePadType", "PrevPagePadValue", 201},
        {"NextLayoutPadType", "NextLayoutPadValue", 202},
        {"PrevLayoutPadType", "PrevLayoutPadValue", 203},
        {"VehiclePagePadType", "VehiclePagePadValue", 1},
        {"RacePagePadType", "RacePagePadValue", 2},
        {"LiteHudPagePadType", "LiteHudPagePadValue", 3},
        {"TimingPagePadType", "TimingPagePadValue", 4},
        {"GraphPagePadType", "GraphPagePadValue", 5},
        {"MapPagePadType", "MapPagePadValue", 6},
    }};
    return table;
}

void ButtonMapping::rebuild(const plat::Settings& settings, const KeyMapHooks& keys)
{
    // Cleared before any slot is read, so a key that is no longer assigned drops out. Calling an
    // empty std::function would throw, hence the check.
    if (keys.resetKeyMap)
        keys.resetKeyMap();
    btnMap_.clear();
    masks_ = {};

    for (const MappingSlot& slot : mappingSlots()) {
        const QJsonValue typeValue = settings.getValue(QLatin1String(slot.typeKey), QString());
        if (!typeValue.isString())
            continue; // not a type this app writes: maps nothing
        const QString type = typeValue.toString();
        if (type.isEmpty())
            continue;

        if (type == u"Keyboard") {
            const auto key = json::textValue(settings.getValue(QLatin1String(slot.valueKey), QString()));
            if (!key || key->isEmpty())
                continue;
            if (keys.addKeyToKeyMap)
                keys.addKeyToKeyMap(QString::fromUtf8(*key), slot.func);
            continue;
        }

        // A text such as "16" counts as a number here. Zero means no button and is skipped without
        // the log line that other unusable values get.
        const auto value = json::numericValue(settings.getValue(QLatin1String(slot.valueKey), 0));
        if (!value || *value == 0)
            continue;
        const auto padType = padTypeOf(type);
        if (!padType)
            continue;
        // Bits are combined as integers: a fraction, a negative or a huge number is no
        // set of buttons.
        const auto bits = json::wholeNumberIn(*value, 1, 0xFFFFFFFF);
        if (!bits) {
            plat::log(QStringLiteral("[DP] ignoring button mapping value %1 of %2")
                          .arg(*value).arg(QLatin1String(slot.valueKey)));
            continue;
        }
        btnMap_.push_back({*padType, quint32(*bits), false, slot.func});
        // Buttons 1 and 4 on one field give mask 5. Two slots may share a button; both then report
        // their code on a press.
        masks_[*padType] |= quint32(*bits);
        plat::log(QStringLiteral("Added BUTTON MAPPING, func: %1").arg(slot.func));
    }

    plat::log(QStringLiteral("JoypadMask: %1, DPadMask: %2, Joypad2Mask: %3")
                  .arg(masks_[PAD_JOYPAD]).arg(masks_[PAD_DPAD]).arg(masks_[PAD_JOYPAD2]));
}

ButtonMapping::Codes ButtonMapping::padEdges(double joyPad, double dPad, double joyPad2)
{
    Codes codes;
    const std::array<quint32, 3> raw{padBits(joyPad), padBits(dPad), padBits(joyPad2)};
    for (int type = 0; type < 3; ++type) {
        if (masks_[type] == 0 || raw[type] == lastRaw_[type])
            continue;
        lastRaw_[type] = raw[type];
        // With mask 5, a change from 1 to 3 leaves the masked value at 1, so no mapping is
        // examined.
        const quint32 masked = raw[type] & masks_[type];
        if (masked == lastMasked_[type])
            continue; // only unmapped buttons changed
        lastMasked_[type] = masked;
        processBtnMap(type, masked, codes);
    }
    return codes;
}

void ButtonMapping::processBtnMap(int type, quint32 masked, Codes& codes)
{
    for (PadMapping& m : btnMap_) {
        // For value 4, masked 6 gives 6 % 8 = 6, pressed, and masked 10 gives 10 % 8 = 2, not
        // pressed. The 64-bit product matters for the top bit: doubled in 32 bits it would wrap to
        // 0 and the modulo would divide by zero.
        if (m.type != type)
            continue;
        // For a single bit: the bit is set.
        const bool pressed = quint64(masked) % (2 * quint64(m.value)) >= m.value;
        if (pressed == m.pressed)
            continue;
        // Releases are stored too, though they yield no code; otherwise the next press would not
        // be seen as a change.
        m.pressed = pressed;
        if (pressed)
            codes.push_back(m.func);
    }
}

std::optional<double> ButtonMapping::companionSignal(const CompanionSignal& signal, bool anyReceiver)
{
    if (signal.sequence == lastFuncSeq_)
        return std::nullopt;
    // Stored before the group and receiver checks, so a signal refused now is not delivered later
    // under the same number. As the stored number starts at 0, a first signal numbered 0 is
    // ignored.
    lastFuncSeq_ = signal.sequence;
    if (signal.group == deviceGroup_ && anyReceiver && signal.function)
        return signal.function;
    return std::nullopt;
}
