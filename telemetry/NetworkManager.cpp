#include "NetworkManager.h"

#include "platform/core/Log.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QUdpSocket>
#include <stdexcept>

namespace {

constexpr int kFlushMaxDatagrams = 100000;
constexpr qint64 kFlushMaxMs = 3000;
constexpr auto kReuse = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;

void netLog(const QString& line) { plat::log(QStringLiteral("-=-NET-=- ") + line); }

QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

// Any JSON value, scalars and null included. QJsonDocument takes only an object or an
// array at the top, so the text is read as the one element of an array.
std::optional<QJsonValue> NetworkManager::decodeDatagram(const QByteArray& datagram)
{
    // Some senders put a byte-order mark before the text or NUL padding after it.
    QByteArrayView text(datagram);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    while (!text.isEmpty() && (text.back() == '\0' || text.back() == ' ' || text.back() == '\t'
                               || text.back() == '\n' || text.back() == '\r'))
        text.chop(1);
    QByteArray wrapped;
    wrapped.reserve(text.size() + 2);
    wrapped.append('[').append(text).append(']');
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0);
}

NetworkManager::NetworkManager(const QString& eventPrefix, plat::Clock& clock,
                               plat::Timers& timers, plat::Alerts& alerts)
    : eventPrefix_(eventPrefix), eventName_(eventPrefix + QStringLiteral("_ClientReceive")),
      clock_(clock), timers_(timers), alerts_(alerts)
{
    if (eventPrefix.isEmpty())
        throw std::invalid_argument("You must specify a runtime event prefix");
    plat::log(QStringLiteral("Network - Using Qt Network ") + QString::fromLatin1(qVersion()));
    makeKeepAwakeListener(true);
    lastTCPResetTime_ = clock_.nowMs();
    plat::log(QStringLiteral("Initialised a UDP Discovery socket"));
    netObj_ = std::make_unique<QUdpSocket>();
}

NetworkManager::~NetworkManager() { cancelPoll(); }

// A listening socket keeps some Wi-Fi drivers from sleeping; it must never take a
// connection, so accepting is paused at once.
void NetworkManager::makeKeepAwakeListener(bool logIt)
{
    tcpObj_.reset();
    auto server = std::make_unique<QTcpServer>();
    QString address, port;
    if (server->listen(QHostAddress::AnyIPv4, 0)) {
        server->pauseAccepting();
        address = server->serverAddress().toString();
        port = QString::number(server->serverPort());
        tcpObj_ = std::move(server);
    }
    if (logIt)
        plat::log(QStringLiteral("TCP Listener %1 created on port %2 to prevent wifi sleep")
                      .arg(address, port));
}

// The old socket may still be the `client` of a running dispatch, so it lives until the
// dispatch is over.
void NetworkManager::renewIntakeSocket()
{
    if (netObj_) {
        netObj_->close();
        if (dispatchDepth_ > 0)
            retired_.push_back(std::move(netObj_));
    }
    netObj_ = std::make_unique<QUdpSocket>();
}

void NetworkManager::armPoll(int delayMs)
{
    cancelPoll();
    pollTimer_ = timers_.after(delayMs, [this] { clientReceive(); });
}

void NetworkManager::cancelPoll()
{
    if (pollTimer_ != 0)
        timers_.cancel(pollTimer_);
    pollTimer_ = 0;
}

bool NetworkManager::isPollPending() const { return pollTimer_ != 0 && timers_.isActive(pollTimer_); }

bool NetworkManager::startDiscover(std::optional<int> port, std::optional<int> recvCheckTime)
{
    // 65535 is refused although it is a valid port.
    if (!port || *port <= 0 || *port >= 65535) {
        netLog(QStringLiteral("net:startDiscover - INVALID PORT: ")
               + (port ? QString::number(*port) : QString()));
        return false;
    }
    if (connected_) {
        netLog(QStringLiteral("net:startDiscover - UDP Discovery Server is already started!"));
        return false;
    }
    const QString portText = QString::number(*port);
    // IPv4 only, so a sender's address reads "a.b.c.d" for the filter.
    if (!netObj_->bind(QHostAddress::AnyIPv4, quint16(*port), kReuse)) {
        const QString reason = netObj_->errorString();
        netLog(QStringLiteral("net:startDiscover - Failed to bind socket to port %1 - %2")
                   .arg(portText, reason));
        renewIntakeSocket();
        alerts_.show(QStringLiteral("Network Error"),
                     QStringLiteral("Unable to establish a UDP socket on port %1! %2").arg(portText, reason),
                     {QStringLiteral("OK")});
        return false;
    }
    netLog(QStringLiteral("net:startDiscover - UDP Discover Server started on port ") + portText);
    // A period of 0 or less would re-poll without letting time pass.
    recvCheckTime_ = qMax(1, recvCheckTime.value_or(kDefaultRecvCheckTime));
    netLog(QStringLiteral("***** Starting Receive Timer *****"));
    ++startCount_;
    armPoll(recvCheckTime_);
    connected_ = true;
    return true;
}

void NetworkManager::stopDiscover()
{
    if (!connected_) {
        netLog(QStringLiteral("net:stopDiscover - Stop Server aborted, no active server"));
        return;
    }
    netObj_->close();
    connected_ = false;
    cancelPoll();
    netLog(QStringLiteral("***** Stopping Client Receive Timer *****"));
    renewIntakeSocket();
    netLog(QStringLiteral("net:stopDiscover - Stopped UDP Discvery Server"));
}

void NetworkManager::setRawMode(bool rawMode)
{
    bRawMode_ = rawMode;
    plat::log(QStringLiteral("Raw Mode = ") + boolText(rawMode));
}

void NetworkManager::setIPAddressFilter(const QString& inIPFilter)
{
    ipFilter_ = inIPFilter;
    plat::log(QStringLiteral("[NET] IP Filter = ") + ipFilter_);
}

void NetworkManager::setUDPCompatibilityMode(bool bEnabled)
{
    if (bEnabled && !kaObj_) {
        // Qt turns the broadcast option on for every UDP socket it makes.
        auto socket = std::make_unique<QUdpSocket>();
        if (socket->bind(QHostAddress::AnyIPv4, 0, kReuse))
            kaObj_ = std::move(socket);
        else
            netLog(QStringLiteral("AndroidKeepAlive - Failed to bind keep alive socket to port! - ")
                   + socket->errorString());
    }
    kaEnabled_ = bEnabled;
}

void NetworkManager::setWakeUpTarget(const QString& ip, quint16 port)
{
    kaBroadcastIP_ = ip;
    kaPort_ = port;
}

// Drops what waits without reading senders or decoding; bounded so a flood cannot hold
// the app here.
void NetworkManager::flushReceiveBuffer()
{
    if (!connected_)
        return;
    const qint64 start = clock_.nowMs();
    int count = 0;
    for (int i = 0; i < kFlushMaxDatagrams; ++i) {
        if (!netObj_->hasPendingDatagrams())
            break;
        if (netObj_->readDatagram(nullptr, 0) < 0) // a failing read would repeat forever
            break;
        ++count;
        if (clock_.nowMs() - start > kFlushMaxMs) {
            plat::log(QStringLiteral("net:flushReceiveBuffer exceeded 3 seconds!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"));
            break;
        }
    }
    plat::log(QStringLiteral("net:flushReceiveBuffer flushed %1 messages").arg(count));
}

// Connecting a datagram socket sends nothing; it only makes the system pick the outgoing
// interface, whose address is the device's.
NetworkDetails NetworkManager::myNetworkDetails() const
{
    NetworkDetails details;
    details.hostName = QHostInfo::localHostName();
    QUdpSocket probe;
    probe.connectToHost(QHostAddress(QStringLiteral("192.168.0.1")), 12345);
    if (probe.state() == QAbstractSocket::ConnectedState) {
        const QHostAddress local = probe.localAddress();
        if (!local.isNull())
            details.address = local.toString();
    }
    probe.close();
    return details;
}

bool NetworkManager::isOfflineAddress(const std::optional<QString>& address)
{
    return !address || address->isEmpty() || *address == QLatin1String("0.0.0.0")
        || *address == QLatin1String("127.0.0.1");
}

NetworkManager::ListenerId NetworkManager::addListener(Listener fn)
{
    const ListenerId id = nextListener_++;
    listeners_.emplace(id, std::make_shared<Listener>(std::move(fn)));
    return id;
}

void NetworkManager::removeListener(ListenerId id) { listeners_.erase(id); }

void NetworkManager::dispatch(std::variant<QByteArray, QJsonValue> data)
{
    const ClientReceiveEvent event{eventName_, netObj_.get(), std::move(data)};
    std::vector<ListenerId> ids;
    ids.reserve(listeners_.size());
    for (const auto& entry : listeners_)
        ids.push_back(entry.first);
    struct Depth {
        NetworkManager& self;
        explicit Depth(NetworkManager& s) : self(s) { ++self.dispatchDepth_; }
        ~Depth()
        {
            if (--self.dispatchDepth_ == 0)
                self.retired_.clear();
        }
    } depth(*this);
    for (ListenerId id : ids) {
        const auto it = listeners_.find(id);
        if (it == listeners_.end())
            continue;
        const std::shared_ptr<Listener> fn = it->second; // survives its own removal
        (*fn)(event);
    }
}

// One poll: at most one datagram, then the next poll, the keep-awake renewal and the
// wake-up. A listener that stopped or restarted the listener ends the poll: a stopped
// listener must stay silent, a restarted one already has its own poll armed.
void NetworkManager::clientReceive()
{
    pollTimer_ = 0;
    if (!connected_)
        return;
    const quint64 session = startCount_;
    bool handled = false;
    if (netObj_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = netObj_->receiveDatagram();
        if (!datagram.isValid()) {
            if (netObj_->error() == QAbstractSocket::UnknownSocketError)
                netLog(QStringLiteral("clientReceive - ERROR: recvMsg and SockStatus are nil"));
            else
                netLog(QStringLiteral("clientReceive - ERROR: SockStatus is ") + netObj_->errorString());
        } else if (!ipFilter_.isEmpty() && datagram.senderAddress().toString() != ipFilter_) {
            // another sender: dropped without a word
        } else {
            handled = true;
            if (bRawMode_) {
                dispatch(datagram.data());
            } else if (auto value = decodeDatagram(datagram.data())) {
                dispatch(std::move(*value));
            } else {
                // Any host can send here, so the text is shortened, escaped and rate-limited.
                undecodableLog_.log(plat::printable(datagram.data()), clock_.nowMs());
            }
        }
    }
    if (!connected_ || session != startCount_)
        return;

    armPoll(handled ? 1 : recvCheckTime_);
    kaSkip_ = handled;

    if (clock_.nowMs() - lastTCPResetTime_ > kKeepAwakeRenewMs) {
        lastTCPResetTime_ = clock_.nowMs();
        makeKeepAwakeListener(false);
    }

    if (kaEnabled_ && !kaSkip_ && kaObj_) {
        static constexpr char kWakeUp[] = "WAKEUP";
        if (kaObj_->writeDatagram(kWakeUp, sizeof(kWakeUp) - 1, QHostAddress(kaBroadcastIP_), kaPort_) < 0) {
            netLog(QStringLiteral("AndroidKeepAlive - Failed to send message! - ") + kaObj_->errorString());
            kaObj_.reset();
        }
    }
}
