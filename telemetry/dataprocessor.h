#pragma once
// The telemetry hub, the app's one intake point (the shell's DATA). It owns the telemetry
// record and the UDP listener, decodes every datagram in the chosen intake mode (the game's
// own packets in Direct Mode, the companion's JSON messages in Shared Memory mode), turns
// controller buttons and companion signals into navigation codes, keeps the device awake
// while telemetry flows and tells the screens through three callback lists.
//
// Constructing it is "loading the module": the listener (with its keep-awake socket) and
// the decoder exist, nothing is read. create() is the one-time start: the first call runs
// it, later calls do nothing. Everything runs on the UI thread; callbacks may call back
// into the hub, including while a delivery runs (see CallbackList.h for the rule).
//
// Callbacks are registered under an owner key, normally the registering object's `this`:
// a key is registered at most once per list and removing goes by the key.
#include "platform/core/Paths.h"
#include "platform/core/Services.h"
#include "platform/core/Time.h"
#include "telemetry/ButtonMapping.h"
#include "telemetry/CallbackList.h"
#include "telemetry/Constants.h"
#include "telemetry/DataEvent.h"
#include "telemetry/NetworkManager.h"
#include "telemetry/SharedMemoryDecoder.h"
#include "telemetry/TelemetryRecord.h"
#include "telemetry/dataProcessorRawStruct.h"

#include <QJsonObject>
#include <QString>
#include <functional>

struct HubOptions {
    // Intake ports; tests give ports of their own.
    int sharedMemoryPort = BROADCAST_PORT;
    int directPort = CONSOLE_PORT;
    // Named in the alert for an incompatible companion; the build's setting when empty.
    QString website;
};

class dataprocessor {
public:
    using Owner = const void*;
    using DataCallback = std::function<void(const DataEvent&)>;
    // Called with the new intake mode: true = Direct Mode.
    using ApiModeCallback = std::function<void(bool isConsole)>;
    // Called with a navigation code (SignalFunc). Codes from the companion may be any
    // number, fractions included; a receiver ignores what it does not handle.
    using SignalCallback = std::function<void(double func)>;

    static constexpr int kIdleCheckMs = 60000;
    static constexpr int kRecvCheckTime = 20;

    dataprocessor(plat::Clock& clock, plat::Timers& timers, plat::Alerts& alerts, plat::DeviceIdle& idle,
                  plat::Paths paths, HubOptions options = {});
    ~dataprocessor();
    dataprocessor(const dataprocessor&) = delete;
    dataprocessor& operator=(const dataprocessor&) = delete;

    // The settings store comes after the hub at start-up; it must be set before create().
    void setSettings(plat::Settings* settings) { settings_ = settings; }
    // The shell's keyboard map, filled at every refreshConfig.
    void setKeyMapHooks(KeyMapHooks hooks) { keyHooks_ = std::move(hooks); }

    // Reads the settings, sets the record's defaults, starts listening in the stored
    // intake mode (toggle consoleMode) and fires "startUDPListener" (when the start works)
    // and "WaitingTelemetry". Once per run. Throws std::logic_error without settings.
    void create();
    // Stops listening and the idle check. The app never calls it.
    void destroy();
    bool isCreated() const { return created_; }

    // DATA
    void addCallback(Owner owner, DataCallback fn);
    void removeCallback(Owner owner);
    void addApiModeCallback(Owner owner, ApiModeCallback fn);
    void removeApiModeCallback(Owner owner);
    void addSignalCallback(Owner owner, SignalCallback fn);
    void removeSignalCallback(Owner owner);
    // Calls fn alone, at once, with a "DataUpdate" carrying the record; an empty fn does nothing.
    void getTelemetryUpdate(const DataCallback& fn);
    // Re-reads units, device group, compatibility mode and the button and key mappings.
    void refreshConfig();
    // Stop, mode callbacks with the new mode, start again. Keeps the record and all state.
    void setConsoleMode(bool isConsole);
    void resetSocket();
    void setIPAddressFilter(const QString& ip = QString());
    // false switches pad-button signals on, true (the default) off.
    void disableButtonHandler(bool disable = true);
    void flushReceiveBuffer();
    // "applicationSuspend" / "applicationResume"; Direct Mode only.
    void processSystemEvent(QStringView type);
    // Writes the whole record to "telemetry.json" in the documents folder (developer aid).
    void saveTelemetryToJSON();

    NetworkManager& net() { return net_; }
    TelemetryRecord& telemetry() { return telemetry_; }
    const TelemetryRecord& telemetry() const { return telemetry_; }

    // The listener's "UDP_ClientReceive" handler; public for tests and benchmarks.
    void onTCPClientReceive(const ClientReceiveEvent& event);

    // State, for the screens' tests and our own.
    bool consoleMode() const { return bConsoleMode_; }
    bool useKph() const { return useKph_; }
    bool useDegF() const { return useDegF_; }
    double deviceGroup() const { return mapping_.deviceGroup(); }
    bool buttonsDisabled() const { return bDisableButtons_; }
    double lastTrackLen() const { return lastTrackLen_; }
    double netVer() const { return netVer_; }
    bool netVerWarned() const { return netVerWarned_; }
    int idleCheckCounter() const { return idleCheckCounter_; }
    bool idleEnabled() const { return idleEnabled_; }
    const ButtonMapping& buttonMapping() const { return mapping_; }
    const HubOptions& options() const { return options_; }
    std::vector<Owner> callbackOwners() const { return callbacks_.owners(); }
    std::vector<Owner> apiModeCallbackOwners() const { return apiModeChangeCallbacks_.owners(); }
    std::vector<Owner> signalCallbackOwners() const { return signalFuncCallbacks_.owners(); }

    // The record as one JSON object, as the dump writes it.
    static QJsonObject telemetryToJson(const TelemetryRecord& telemetry);

private:
    void startUDPListener();
    void stopUDPListener();
    void idleCheck();
    void processRawStruct(const QByteArray& bytes);
    void processSharedMemory(const QJsonValue& message);
    void warnIncompatible();
    void versionCheck();
    void takeVersion(const sm::Envelope& envelope);
    void fire(const QString& type);
    void fireRecord(const QString& type);
    void deliverPadCode(int func);
    void logMalformed(const QString& why);

    plat::Clock& clock_;
    plat::Timers& timers_;
    plat::Alerts& alerts_;
    plat::DeviceIdle& idle_;
    plat::Paths paths_;
    HubOptions options_;
    plat::Settings* settings_ = nullptr;
    KeyMapHooks keyHooks_;

    TelemetryRecord telemetry_;
    NetworkManager net_;
    dataProcessorRawStruct decoder_;
    ButtonMapping mapping_;

    CallbackList<const DataEvent&> callbacks_;
    CallbackList<bool> apiModeChangeCallbacks_;
    CallbackList<double> signalFuncCallbacks_;

    bool created_ = false;
    bool destroyed_ = false;
    bool bConsoleMode_ = false;
    bool useKph_ = true;
    bool useDegF_ = false;
    bool bDisableButtons_ = false;
    double lastTrackLen_ = 0;
    double netVer_ = 0;
    bool netVerWarned_ = false;
    int idleCheckCounter_ = 0;
    bool idleEnabled_ = false;
    plat::TimerId idleTimer_ = 0;
    NetworkManager::ListenerId listenerId_ = 0;

    sm::ChangeLogs changeLogs_;
    // Malformed companion messages are logged at most once a second: any host can send them.
    qint64 lastMalformedLogMs_ = 0;
    bool malformedBefore_ = false;
    int malformedNotLogged_ = 0;
};
