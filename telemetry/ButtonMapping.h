#pragma once
// Controller buttons, companion signals and keyboard keys to navigation codes (SignalFunc:
// 1..6 a page, 200/201 next/previous page, 202/203 next/previous layout). Part of the hub:
// it builds the mappings from the settings at every refresh, finds newly pressed mapped pad
// buttons in Direct Mode telemetry and filters the companion's signals. It returns codes;
// the hub delivers them to its signal callbacks.
#include <QString>
#include <QVarLengthArray>
#include <QtGlobal>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace plat {
class Settings;
}

// The shell's keyboard map, set by the shell; empty hooks do nothing.
struct KeyMapHooks {
    std::function<void()> resetKeyMap;
    std::function<void(const QString& keyName, int func)> addKeyToKeyMap;
};

// One assignable navigation function and its two settings.
struct MappingSlot {
    const char* typeKey;
    const char* valueKey;
    int func;
};

enum PadType { PAD_JOYPAD = 0, PAD_DPAD = 1, PAD_JOYPAD2 = 2 };

struct PadMapping {
    int type = PAD_JOYPAD; // PadType
    quint32 value = 0;     // the button's bits
    bool pressed = false;
    int func = 0;

    bool operator==(const PadMapping&) const = default;
};

// The companion's `signal` = [group, function, sequence], already read.
struct CompanionSignal {
    double group = 0;                 // 0 when absent
    std::optional<double> function;   // none when not a number
    double sequence = 0;
};

class ButtonMapping {
public:
    using Codes = QVarLengthArray<int, 16>;

    // The ten slots in the order the refresh applies them.
    static const std::array<MappingSlot, 10>& mappingSlots();

    // Rebuilds the pad mappings and the keyboard map. The last pad values are kept, so a
    // button held through a refresh does not fire again until its field changes.
    void rebuild(const plat::Settings& settings, const KeyMapHooks& keys);

    // Edge detection over the record's JoyPad, DPad and JoyPad2 fields: the codes of the
    // mappings whose buttons went down, in field and slot order.
    Codes padEdges(double joyPad, double dPad, double joyPad2);

    // The code to deliver for a companion signal, if any. A signal is taken once per change
    // of its sequence number, whether it is delivered or not.
    std::optional<double> companionSignal(const CompanionSignal& signal, bool anyReceiver);

    void setDeviceGroup(double group) { deviceGroup_ = group; }
    double deviceGroup() const { return deviceGroup_; }

    const std::vector<PadMapping>& btnMap() const { return btnMap_; }
    quint32 mask(PadType type) const { return masks_[type]; }
    double lastFuncSeq() const { return lastFuncSeq_; }

private:
    void processBtnMap(int type, quint32 masked, Codes& codes);

    std::vector<PadMapping> btnMap_;
    std::array<quint32, 3> masks_{};
    std::array<quint32, 3> lastRaw_{};
    std::array<quint32, 3> lastMasked_{};
    double lastFuncSeq_ = 0;
    double deviceGroup_ = 0;
};
