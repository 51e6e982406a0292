#pragma once
// The one UDP receiver of the intake. It polls its socket from a one-shot timer, one
// datagram a poll, and hands each accepted datagram to its listeners as the event
// "<prefix>_ClientReceive". It never answers a sender; its only sends are the optional
// "WAKEUP" datagrams of UDP compatibility mode.
//
// Everything runs on the caller's thread: polls in timer callbacks, listeners inside the
// poll that received the datagram. A listener may call any operation, including
// stopDiscover/startDiscover, flushReceiveBuffer or removeListener.
#include "platform/core/Services.h"
#include "platform/core/Time.h"
#include "telemetry/RateLimitedLog.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QTcpServer;
class QUdpSocket;

// One accepted datagram.
struct ClientReceiveEvent {
    QString name;       // eventPrefix + "_ClientReceive"
    QUdpSocket* client; // the intake socket (valid during the dispatch only)
    // Raw mode: the bytes as received. JSON mode: the decoded value, which may be any JSON
    // value (an object, an array, a scalar or null).
    std::variant<QByteArray, QJsonValue> data;
};

struct NetworkDetails {
    std::optional<QString> address; // local IPv4 address, none when it cannot be found
    QString hostName;
};

class NetworkManager {
public:
    using Listener = std::function<void(const ClientReceiveEvent&)>;
    using ListenerId = quint64;

    static constexpr int kDefaultRecvCheckTime = 16;
    static constexpr int kKeepAwakeRenewMs = 60000;
    static constexpr quint16 kWakeUpPort = 5607;

    // Throws std::invalid_argument("You must specify a runtime event prefix") when the
    // prefix is empty. Opens the keep-awake listener at once; reads nothing yet.
    NetworkManager(const QString& eventPrefix, plat::Clock& clock, plat::Timers& timers,
                   plat::Alerts& alerts);
    ~NetworkManager();
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    // Binds the intake socket to any IPv4 address on port (with address reuse) and starts
    // polling. False for an absent or invalid port (<= 0 or >= 65535), when already
    // started, or when the bind fails (then also a "Network Error" alert). recvCheckTime is
    // the delay after a poll that handled nothing: 16 ms when absent, at least 1 ms.
    bool startDiscover(std::optional<int> port, std::optional<int> recvCheckTime = std::nullopt);
    void stopDiscover();

    void setRawMode(bool rawMode);
    // A null or empty filter accepts every sender; otherwise the sender's address text must
    // equal it exactly.
    void setIPAddressFilter(const QString& inIPFilter = QString());
    void setUDPCompatibilityMode(bool bEnabled);
    // Discards what waits on the intake socket, at most 100000 datagrams or 3000 ms.
    void flushReceiveBuffer();
    NetworkDetails myNetworkDetails() const;
    // What JSON mode makes of a datagram: any JSON value, a leading byte-order mark and
    // trailing NUL or white space left out; none when it is no JSON text.
    static std::optional<QJsonValue> decodeDatagram(const QByteArray& datagram);
    // The start menu's rule: none, "0.0.0.0" and "127.0.0.1" mean no usable network.
    static bool isOfflineAddress(const std::optional<QString>& address);

    // Listeners of "<prefix>_ClientReceive", called in registration order. One removed
    // during a dispatch before its turn is skipped; one added is called from the next one.
    ListenerId addListener(Listener fn);
    void removeListener(ListenerId id);
    const QString& eventName() const { return eventName_; }

    // Where the wake-ups go; 255.255.255.255:5607 unless changed (tests use loopback).
    void setWakeUpTarget(const QString& ip, quint16 port);

    // State, for the hub and for tests.
    const QString& eventPrefix() const { return eventPrefix_; }
    bool isConnected() const { return connected_; }
    bool isPollPending() const;
    int recvCheckTime() const { return recvCheckTime_; }
    bool rawMode() const { return bRawMode_; }
    const QString& ipFilter() const { return ipFilter_; }
    bool udpCompatibilityMode() const { return kaEnabled_; }
    bool hasWakeUpSocket() const { return kaObj_ != nullptr; }
    const QString& wakeUpIP() const { return kaBroadcastIP_; }
    quint16 wakeUpPort() const { return kaPort_; }
    qint64 lastTCPResetTime() const { return lastTCPResetTime_; }
    // None when it could not be made; re-made by the first poll 60 s after the last.
    const QTcpServer* keepAwakeListener() const { return tcpObj_.get(); }
    QUdpSocket* client() const { return netObj_.get(); }

private:
    void clientReceive();
    void dispatch(std::variant<QByteArray, QJsonValue> data);
    void makeKeepAwakeListener(bool logIt);
    void renewIntakeSocket();
    void armPoll(int delayMs);
    void cancelPoll();

    QString eventPrefix_;
    QString eventName_;
    plat::Clock& clock_;
    plat::Timers& timers_;
    plat::Alerts& alerts_;

    std::unique_ptr<QUdpSocket> netObj_;
    bool connected_ = false;
    int recvCheckTime_ = kDefaultRecvCheckTime;
    bool bRawMode_ = false;
    QString ipFilter_;
    std::unique_ptr<QTcpServer> tcpObj_;
    qint64 lastTCPResetTime_ = 0;
    bool kaEnabled_ = false;
    std::unique_ptr<QUdpSocket> kaObj_;
    bool kaSkip_ = false;
    QString kaBroadcastIP_ = QStringLiteral("255.255.255.255");
    quint16 kaPort_ = kWakeUpPort;
    plat::TimerId pollTimer_ = 0;
    // Counts starts, so a poll whose listeners restarted the listener leaves the new
    // start's timer alone.
    quint64 startCount_ = 0;
    int dispatchDepth_ = 0;
    std::vector<std::unique_ptr<QUdpSocket>> retired_; // closed during a dispatch

    RateLimitedLog undecodableLog_;

    ListenerId nextListener_ = 1;
    std::map<ListenerId, std::shared_ptr<Listener>> listeners_;
};
