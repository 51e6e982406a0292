/*
 * Takes each network event, updates one telemetry record in place and tells the registered
 * receivers. Events enter at onTCPClientReceive, which passes raw bytes to processRawStruct in
 * Direct Mode and JSON values to processSharedMemory otherwise. Both write the same telemetry_
 * member, and receivers get a pointer to it. The settings must be set before create(), and
 * changing the mode works only between create() and destroy(). A periodic check counts events to
 * decide when the device may sleep again.
 */
#include "telemetry/dataprocessor.h"

#include "platform/core/Log.h"
#include "telemetry/JsonValues.h"
#include "telemetry/resolveTrackFromLength.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <stdexcept>
#include <type_traits>

#ifndef KESTROVA_WEBSITE
#define KESTROVA_WEBSITE "www.kestrova.example"
#endif

namespace {

constexpr qint64 kMalformedLogIntervalMs = 1000;

// Byte arrays are read as UTF-8 text. Other types must be ones QJsonValue can be built from, or
// the record no longer compiles here.
template <class T> QJsonValue jsonOf(const T& v)
{
    if constexpr (std::is_same_v<T, QByteArray>)
        return QString::fromUtf8(v);
    else
        return QJsonValue(v);
}

// Every field under its own name; absent optionals are left out.
template <class Record> void putFields(QJsonObject& out, const Record& r)
{
    auto put = [&out](const char* name, const auto& field) {
        using F = std::decay_t<decltype(field)>;
        // Just these two optional types are unwrapped. A field with another kind of optional must
        // be added here, since the else branch passes the optional itself to jsonOf.
        if constexpr (std::is_same_v<F, std::optional<QByteArray>> || std::is_same_v<F, std::optional<bool>>) {
            if (field)
                out.insert(QLatin1String(name), jsonOf(*field));
        } else {
            out.insert(QLatin1String(name), jsonOf(field));
        }
    };
    if constexpr (std::is_same_v<Record, TelemetryRecord>)
        visitTelemetryFields(r, put);
    else
        visitParticipantFields(r, put);
}

} // namespace

// Only references to the services are kept, so the clock, timers, alerts and idle control must
// outlive the hub.
dataprocessor::dataprocessor(plat::Clock& clock, plat::Timers& timers, plat::Alerts& alerts,
                             plat::DeviceIdle& idle, plat::Paths paths, HubOptions options)
    : clock_(clock),
      timers_(timers),
      alerts_(alerts),
      idle_(idle),
      paths_(std::move(paths)),
      options_(std::move(options)),
      net_(QStringLiteral("UDP"), clock, timers, alerts)
{
    if (options_.website.isEmpty())
        options_.website = QStringLiteral(KESTROVA_WEBSITE);
}

dataprocessor::~dataprocessor()
{
    // The timer's callback captures this, so it must be cancelled before the hub goes. The id is 0
    // when create() never got that far or destroy() has already run.
    if (idleTimer_)
        timers_.cancel(idleTimer_);
    if (listenerId_)
        net_.removeListener(listenerId_);
}

void dataprocessor::create()
{
    if (created_)
        return;
    // Checked before created_ is set, so after the throw create() can be called again once the
    // settings are there.
    if (!settings_)
        throw std::logic_error("The telemetry hub needs the settings store before it is created");
    created_ = true;
    refreshConfig();
    initTelemetry(telemetry_);
    // refreshConfig does not read this toggle. After this point the mode changes only through
    // setConsoleMode.
    bConsoleMode_ = settings_->getToggle(QStringLiteral("consoleMode"));
    // Registered before the listener starts, so the first datagram already finds its handler.
    listenerId_ = net_.addListener([this](const ClientReceiveEvent& e) { onTCPClientReceive(e); });
    startUDPListener();
    idleTimer_ = timers_.every(kIdleCheckMs, [this] { idleCheck(); });
    fire(QStringLiteral("WaitingTelemetry"));
}

// created_ stays true, so a later create() returns at once: a destroyed hub cannot be started
// again.
void dataprocessor::destroy()
{
    if (!created_ || destroyed_)
        return;
    destroyed_ = true;
    net_.removeListener(listenerId_);
    // Zeroed, like the timer id below, so the destructor does not release it a second time.
    listenerId_ = 0;
    stopUDPListener();
    timers_.cancel(idleTimer_);
    idleTimer_ = 0;
}

void dataprocessor::addCallback(Owner owner, DataCallback fn)
{
    if (!callbacks_.add(owner, std::move(fn)))
        plat::log(QStringLiteral("[DP] addCallback - callback already registered"));
}

void dataprocessor::removeCallback(Owner owner)
{
    if (!callbacks_.remove(owner))
        plat::log(QStringLiteral("[DP] removeCallback - no matching callback registration found"));
}

void dataprocessor::addApiModeCallback(Owner owner, ApiModeCallback fn) { apiModeChangeCallbacks_.add(owner, std::move(fn)); }
void dataprocessor::removeApiModeCallback(Owner owner) { apiModeChangeCallbacks_.remove(owner); }
void dataprocessor::addSignalCallback(Owner owner, SignalCallback fn) { signalFuncCallbacks_.add(owner, std::move(fn)); }
void dataprocessor::removeSignalCallback(Owner owner) { signalFuncCallbacks_.remove(owner); }

void dataprocessor::getTelemetryUpdate(const DataCallback& fn)
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (!fn)
        return;
    const DataEvent event{QStringLiteral("DataUpdate"), &telemetry_};
    fn(event);
}

void dataprocessor::refreshConfig()
{
    if (!settings_) {
        plat::log(QStringLiteral("[DP] refreshConfig - no settings store"));
        return;
    }
    const plat::Settings& s = *settings_;
    useKph_ = !s.getToggle(QStringLiteral("useMph"));
    plat::log(useKph_ ? QStringLiteral("Data processor using KPH") : QStringLiteral("Data processor using MPH"));
    useDegF_ = s.getToggle(QStringLiteral("useDegF"));
    plat::log(useDegF_ ? QStringLiteral("Data processor using DegF") : QStringLiteral("Data processor using DegC"));
    // The decoder keeps its own copy of the units, while companion messages are read with useKph_
    // and useDegF_ directly. Both must be set here to keep the two modes alike.
    decoder_.setOptions({useKph_, useDegF_, s.getToggle(QStringLiteral("useAsciiStrings")),
                         s.getToggle(QStringLiteral("DisableButtonsInMenu"))});
    // A value that is not numeric, or is negative, becomes group 0: -1 gives 0, while 2 stays 2.
    const auto group = json::numericValue(s.getValue(QStringLiteral("deviceGroup"), 0));
    mapping_.setDeviceGroup(group && *group >= 0 ? *group : 0);
    net_.setUDPCompatibilityMode(s.getToggle(QStringLiteral("UDPCompatibilityMode")));
    mapping_.rebuild(s, keyHooks_);
}

void dataprocessor::setConsoleMode(bool isConsole)
{
    if (!created_ || destroyed_) {
        plat::log(QStringLiteral("[DP] setConsoleMode - the hub is not running"));
        return;
    }
    // The listener stops before the mode flips, so the mode callbacks run while nothing is being
    // listened for and the restart picks the port of the new mode.
    stopUDPListener();
    bConsoleMode_ = isConsole;
    apiModeChangeCallbacks_.notify(isConsole);
    startUDPListener();
}

void dataprocessor::resetSocket()
{
    plat::log(QStringLiteral("Resetting UDP socket"));
    // Passing the current mode still runs the full stop and start, so the mode callbacks are
    // called although the mode is the same.
    setConsoleMode(bConsoleMode_);
}

void dataprocessor::setIPAddressFilter(const QString& ip) { net_.setIPAddressFilter(ip); }

void dataprocessor::disableButtonHandler(bool disable)
{
    bDisableButtons_ = disable;
    plat::log(disable ? QStringLiteral("[DATA] disabling UDP button handler")
                      : QStringLiteral("[DATA] re-enabling UDP button handler"));
}

void dataprocessor::flushReceiveBuffer() { net_.flushReceiveBuffer(); }

void dataprocessor::processSystemEvent(QStringView type)
{
    if (bConsoleMode_)
        decoder_.processSystemEvent(type, telemetry_, clock_.nowMs());
}

void dataprocessor::startUDPListener()
{
    const int port = bConsoleMode_ ? options_.directPort : options_.sharedMemoryPort;
    if (!net_.startDiscover(port, kRecvCheckTime)) {
        alerts_.show(QStringLiteral("Network Error"), QStringLiteral("A Network Server could not be started!"),
                     {QStringLiteral("OK")});
        plat::log(QStringLiteral("Failed to start Server, aborting LAN CLIENT"));
    } else {
        // Must match what onTCPClientReceive expects: a QByteArray in Direct Mode, a QJsonValue
        // otherwise.
        net_.setRawMode(bConsoleMode_);
        const NetworkDetails details = net_.myNetworkDetails();
        const DataEvent event{QStringLiteral("startUDPListener"),
                              QStringLiteral("Device IP: ") + details.address.value_or(QString())};
        callbacks_.notify(event);
    }
    // Runs after a failed start too. The device is then allowed to sleep again at the first
    // idleCheck that finds no events counted.
    idle_.setIdleTimerEnabled(false);
}

void dataprocessor::stopUDPListener()
{
    plat::log(QStringLiteral("Stopping Host Search"));
    net_.stopDiscover();
    idle_.setIdleTimerEnabled(true);
}

// The counter covers the time since the previous tick, so sleep returns after one to two intervals
// of silence. With ticks at 60, 120 and 180 s and a last event at 61 s, the tick at 120 finds a
// count and clears it, and the one at 180 re-enables the idle timer.
void dataprocessor::idleCheck()
{
    if (idleCheckCounter_ == 0) {
        idle_.setIdleTimerEnabled(true);
        idleEnabled_ = true;
        plat::log(QStringLiteral("System Idle Timer Re-enabled, no TX activity in 60 seconds"));
    }
    idleCheckCounter_ = 0;
}

void dataprocessor::onTCPClientReceive(const ClientReceiveEvent& event)
{
    // Null when the event carries something other than JSON, such as raw bytes, so the
    // missing-data check below applies to JSON alone.
    const auto* value = std::get_if<QJsonValue>(&event.data);
    if (value && !json::isPresent(*value)) {
        plat::log(QStringLiteral("NETWORK - onTCPClientReceive[Menu] - data field missing!"));
        return;
    }
    // Counted before decoding, so a datagram the decoder drops still counts as activity.
    ++idleCheckCounter_;
    if (idleEnabled_) {
        idle_.setIdleTimerEnabled(false);
        idleEnabled_ = false;
        plat::log(QStringLiteral("System Idle Timer Disabled, TX activity detected"));
    }
    // A payload of the other mode's kind is ignored without a log line.
    if (bConsoleMode_) {
        if (const auto* bytes = std::get_if<QByteArray>(&event.data))
            processRawStruct(*bytes);
    } else if (value) {
        processSharedMemory(*value);
    }
}

void dataprocessor::processRawStruct(const QByteArray& bytes)
{
    const DecodeResult result = decoder_.processStruct(bytes, telemetry_, clock_.nowMs());
    // A dropped datagram changed nothing: announcing it would report a failure as data.
    if (!result.accepted)
        return;
    // An init packet skips the track lookup and the buttons.
    if (result.isInit) {
        fireRecord(QStringLiteral("DataInit"));
        return;
    }
    // Looks the track up only when the length changes: lengths 5000, 5000, 6000 cause two lookups.
    // It is done before DataUpdate so receivers see the result with the same packet.
    if (telemetry_.trackLen != lastTrackLen_) {
        lastTrackLen_ = telemetry_.trackLen;
        resolveTrackFromLength(telemetry_);
    }
    // While buttons are off, padEdges is not called at all, so the mapping is not shown the pad
    // states of those packets. Codes go out before DataUpdate, but with the record already
    // decoded.
    if (!bDisableButtons_ && !result.bButtonsDisabled) {
        const ButtonMapping::Codes codes = mapping_.padEdges(telemetry_.JoyPad, telemetry_.DPad, telemetry_.JoyPad2);
        for (int func : codes)
            deliverPadCode(func);
    }
    fireRecord(QStringLiteral("DataUpdate"));
}

void dataprocessor::deliverPadCode(int func)
{
    signalFuncCallbacks_.notifyEach(
        [func](int position) {
            plat::log(QStringLiteral("sending func %1 to callback in pos %2").arg(func).arg(position));
        },
        double(func));
}

void dataprocessor::processSharedMemory(const QJsonValue& message)
{
    // The envelope is read first because its type decides which reader may handle the rest.
    const sm::Envelope envelope = sm::readEnvelope(message);
    switch (envelope.type) {
    case sm::MessageType::Incompatible:
        warnIncompatible();
        return;
    case sm::MessageType::NoSharedMemory:
        takeVersion(envelope);
        fire(QStringLiteral("WaitingQuorvelStart"));
        versionCheck();
        return;
    case sm::MessageType::Init: {
        QString why;
        // readInit does not get the record; only applyInit changes it. A malformed message
        // therefore leaves the record, the stored version and the receivers untouched.
        const auto init = sm::readInit(message.toObject(), {useKph_, useDegF_}, &why);
        if (!init) {
            logMalformed(QStringLiteral("init: ") + why);
            return;
        }
        takeVersion(envelope);
        sm::applyInit(*init, telemetry_, lastTrackLen_);
        fireRecord(QStringLiteral("DataInit"));
        versionCheck();
        return;
    }
    case sm::MessageType::Update: {
        QString why;
        // Same order as for init: read in full, then apply. The version warning is not checked
        // here, only on init and NoSharedMemory.
        const auto update = sm::readUpdate(message.toObject(), {useKph_, useDegF_}, &why);
        if (!update) {
            logMalformed(QStringLiteral("update: ") + why);
            return;
        }
        takeVersion(envelope);
        // Receivers of the signal see the record as the previous message left it.
        if (const auto func = mapping_.companionSignal(update->signal, !signalFuncCallbacks_.empty()))
            signalFuncCallbacks_.notify(*func);
        sm::applyUpdate(*update, telemetry_, changeLogs_, clock_.nowMs());
        fireRecord(QStringLiteral("DataUpdate"));
        return;
    }
    case sm::MessageType::Other:
        takeVersion(envelope);
        return;
    }
}

// A message without a version keeps the last one received, or 0 when there has been none.
void dataprocessor::takeVersion(const sm::Envelope& envelope)
{
    if (envelope.version)
        netVer_ = *envelope.version;
}

void dataprocessor::warnIncompatible()
{
    // The flag is shared with versionCheck, so the user gets at most one of the two alerts in the
    // hub's lifetime.
    if (netVerWarned_)
        return;
    netVerWarned_ = true;
    alerts_.show(QStringLiteral("Warning"), sm::incompatibleText(options_.website), {QStringLiteral("OK")});
}

void dataprocessor::versionCheck()
{
    if (netVerWarned_)
        return;
    const auto text = sm::versionWarning(netVer_);
    if (!text)
        return;
    // Set only when there is a warning to show, so an accepted version does not use up the one
    // alert.
    netVerWarned_ = true;
    alerts_.show(QStringLiteral("Warning"), *text, {QStringLiteral("OK")});
}

void dataprocessor::logMalformed(const QString& why)
{
    const qint64 now = clock_.nowMs();
    // If the clock has gone back, the line is logged at once instead of being held until the clock
    // catches up. For messages at 5000, 5400, 5900 and 6000 ms, the first is logged, two are
    // counted, and the last reports "2 more" and then itself, since 1000 is not below the
    // interval. malformedBefore_ lets the first message through even when the clock reads under
    // 1000.
    if (malformedBefore_ && now >= lastMalformedLogMs_ && now - lastMalformedLogMs_ < kMalformedLogIntervalMs) {
        ++malformedNotLogged_;
        return;
    }
    if (malformedNotLogged_ > 0)
        plat::log(QStringLiteral("[DP] %1 more malformed messages dropped").arg(malformedNotLogged_));
    plat::log(QStringLiteral("[DP] dropped a malformed message, ") + why);
    malformedBefore_ = true;
    lastMalformedLogMs_ = now;
    malformedNotLogged_ = 0;
}

void dataprocessor::fire(const QString& type)
{
    // Carries no record, so receivers must check what the event holds before using it.
    const DataEvent event{type, std::monostate{}};
    callbacks_.notify(event);
}

void dataprocessor::fireRecord(const QString& type)
{
    // Points at the live record, not a copy: a receiver that keeps the pointer sees later packets
    // change it.
    const DataEvent event{type, &telemetry_};
    callbacks_.notify(event);
}

QJsonObject dataprocessor::telemetryToJson(const TelemetryRecord& t)
{
    QJsonObject out;
    putFields(out, t);

    QJsonArray cars;
    for (const ParticipantEntry& e : t.cars) {
        QJsonObject car;
        putFields(car, e);
        cars.append(car);
    }
    out.insert(QLatin1String("cars"), cars);

    // Sparse maps as objects keyed by the number's text.
    QJsonObject splits;
    // One object per trace name. A time of 61234 ms at metre 500 becomes "500": 61234 inside
    // "split".
    for (const auto& [name, trace] : t.splits) {
        QJsonObject split;
        trace.split.forEach([&split](int metre, qint64 ms) { split.insert(QString::number(metre), double(ms)); });
        splits.insert(QString::fromUtf8(name),
                      QJsonObject{{QLatin1String("splitIndex"), trace.splitIndex}, {QLatin1String("split"), split}});
    }
    out.insert(QLatin1String("splits"), splits);

    // QJsonObject sorts its keys as text, so position "10" is written before "2"; readers must go
    // by the key, not the order.
    QJsonObject raceOrder;
    t.raceOrder.forEach([&raceOrder](int position, int car) { raceOrder.insert(QString::number(position), car); });
    out.insert(QLatin1String("raceOrder"), raceOrder);
    return out;
}

void dataprocessor::saveTelemetryToJSON()
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an earlier export intact. Write errors also surface there, as a false result.
    QSaveFile file(paths_.documentsFile(QStringLiteral("telemetry.json")));
    if (!file.open(QIODevice::WriteOnly)) {
        plat::log(QStringLiteral("Could not open Telemetry export file for update"));
        return;
    }
    file.write(QJsonDocument(telemetryToJson(telemetry_)).toJson());
    if (!file.commit())
        plat::log(QStringLiteral("Could not open Telemetry export file for update"));
}
