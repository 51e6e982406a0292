/*
 * Runs the update check against a small web server on the loopback address and looks at what
 * reaches the alerts, the URL opener and the log. A test sets the canned status and body, starts a
 * check, waits until the reply object is gone and then compares the fakes with what it expects.
 * The server has to be listening before its address is asked for, because the system picks the
 * port. The version comparison has a table of its own that needs no network.
 */
#include "app/checkForUpdates.h"
#include "LogCapture.h"
#include "platform/core/Fakes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

namespace {

constexpr int WAIT_MS = 10000;

// A web server on 127.0.0.1 that answers every request with one canned reply.
class CannedHttp {
public:
    // Goes into the status line as it stands, so it needs both code and reason, such as "404 Not
    // Found". Like body, it is read when a request arrives, so a test may still set it after
    // listen().
    QByteArray status = "200 OK";
    QByteArray body;
    QList<QByteArray> heads; // request line and headers of each request
    // Counts accepted connections, even those that never send a complete request.
    int connections = 0;

    // Only sets up the handlers and the port. They run from the event loop, so nothing is answered
    // until the test waits.
    bool listen()
    {
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            // Takes connections until none is pending, so that two clients arriving close together
            // are both served.
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                ++connections;
                // A request may arrive in pieces over several readyRead signals. The shared buffer
                // keeps the bytes between calls and goes away with the handler that holds it.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    buffer->append(s->readAll());
                    // The blank line ends the headers. A request body is not waited for, which is
                    // enough for GET.
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    heads << buffer->left(end);
                    s->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes only after the written bytes have gone out, so the reply is not cut
                    // short.
                    s->disconnectFromHost();
                });
                // The server owns its sockets and would otherwise keep each one until it is
                // destroyed itself. Deletion is deferred because the socket is still emitting this
                // signal.
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system choose a free port, so runs side by side do not collide.
        return server_.listen(QHostAddress::LocalHost, 0);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

private:
    QTcpServer server_;
};

// Builds the versions file: answer({3, 0, 1}) gives Kestrova the version [3,0,1] and no link key
// at all. The "Other" entry has version 9, so a check that read the wrong member would report an
// update where none is expected.
QByteArray answer(const QJsonArray& version, const QJsonValue& link = QJsonValue::Undefined)
{
    QJsonObject entry{{"version", version}};
    if (!link.isUndefined())
        entry.insert("link", link);
    return QJsonDocument(QJsonObject{{"Kestrova", entry}, {"Other", QJsonObject{{"version", QJsonArray{9}}}}})
        .toJson();
}

// Runs one check and waits until its answer has been handled.
bool checkAndWait(const QString& platform, plat::Alerts& alerts, plat::UrlOpener& urls, const QString& base)
{
    // The pointer turns null when the reply is deleted, which serves as the sign that the check is
    // over. The result is false if no request was started or the reply still exists after WAIT_MS.
    QPointer<QNetworkReply> reply = checkForUpdates(platform, alerts, urls, base);
    return reply && QTest::qWaitFor([&] { return reply.isNull(); }, WAIT_MS);
}

} // namespace

class TestCheckForUpdates : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Straight to 127.0.0.1 whatever the machine's proxy settings are.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }

    // The rows fit a running version of 3.0.0, compared part by part from the left until one
    // differs. [4] is therefore decided by its first part, while [3] ties and has nothing left to
    // decide with.
    void versionAgainstRunning_data()
    {
        QTest::addColumn<QJsonValue>("version");
        QTest::addColumn<int>("result"); // 1 newer, 0 not newer, -1 check ends silently
        QTest::newRow("3.0.1") << QJsonValue(QJsonArray{3, 0, 1}) << 1;
        QTest::newRow("3.1.0") << QJsonValue(QJsonArray{3, 1, 0}) << 1;
        QTest::newRow("4.0.0") << QJsonValue(QJsonArray{4, 0, 0}) << 1;
        QTest::newRow("4 alone") << QJsonValue(QJsonArray{4}) << 1;
        QTest::newRow("3.0.0") << QJsonValue(QJsonArray{3, 0, 0}) << 0;
        QTest::newRow("2.9.9") << QJsonValue(QJsonArray{2, 9, 9}) << 0;
        // The parts add up to 200 against 3 for the running version, yet the first part already
        // makes it older.
        QTest::newRow("2.99.99, not by sum") << QJsonValue(QJsonArray{2, 99, 99}) << 0;
        QTest::newRow("2 alone") << QJsonValue(QJsonArray{2}) << 0;
        QTest::newRow("3 alone") << QJsonValue(QJsonArray{3}) << -1;
        QTest::newRow("3.x.0") << QJsonValue(QJsonArray{3, "x", 0}) << -1;
        // A missing revision is not read as 0; that would give 0 here instead of -1.
        QTest::newRow("3.0 and no revision") << QJsonValue(QJsonArray{3, 0}) << -1;
        QTest::newRow("text") << QJsonValue("3.0.1") << -1;
    }
    void versionAgainstRunning()
    {
        QFETCH(QJsonValue, version);
        QFETCH(int, result);
        const std::optional<bool> newer = isNewerVersion(version);
        // Folds the three outcomes into one number: no value is -1, false is 0, true is 1.
        QCOMPARE(newer.has_value() ? int(*newer) : -1, result);
    }

    void requestAsksForTheVersionsFile()
    {
        CannedHttp http;
        QVERIFY(http.listen());
        http.body = answer({3, 0, 0});
        plat::FakeAlerts alerts;
        plat::FakeUrlOpener urls;
        QVERIFY(checkAndWait("Win", alerts, urls, http.base()));
        // A failed comparison leaves the test, so heads[0] below is reached only when it exists.
        QCOMPARE(http.heads.size(), 1);
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes. The headers are also lowered, since header names may be written in either case.
        const QList<QByteArray> lines = http.heads[0].split('\n');
        QCOMPARE(lines[0].trimmed(), QByteArray("GET /downloads/versions.json HTTP/1.1"));
        QList<QByteArray> headers;
        for (const QByteArray& l : lines.mid(1))
            headers << l.trimmed().toLower();
        QVERIFY(headers.contains("content-type: application/json"));
        QVERIFY(headers.contains("cache-control: no-cache"));
    }

    void answerHandling_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("buttons"); // of the one alert; empty: no alert
        // Index into the row's buttons: with NO and YES, 1 presses YES. Rows without an alert
        // never use it.
        QTest::addColumn<int>("press");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QString>("log"); // a line that must appear, or empty
        const QString page = "https://www.kestrova.example/download/latest";
        const QStringList yesNo{"NO", "YES"};

        QTest::newRow("newer with link, YES") << QByteArray("200 OK") << answer({3, 0, 1}, page) << yesNo << 1
                                              << QStringList{page} << "A new version is available!";
        QTest::newRow("newer with link, NO") << QByteArray("200 OK") << answer({3, 1, 0}, page) << yesNo << 0
                                             << QStringList{} << "A new version is available!";
        QTest::newRow("newer without link") << QByteArray("200 OK") << answer({4, 0, 0}) << QStringList{"OK"} << 0
                                            << QStringList{} << "A new version is available!";
        // The update is still announced, but with OK alone, so there is no button that could pass
        // the file address to the opener.
        QTest::newRow("newer, link is a file") << QByteArray("200 OK")
                                               << answer({4, 0, 0}, "file:///C:/Windows/System32/calc.exe")
                                               << QStringList{"OK"} << 0 << QStringList{}
                                               << "Update link is not a web address, not offered";
        QTest::newRow("newer, link not text") << QByteArray("200 OK") << answer({4, 0, 0}, 7) << QStringList{"OK"}
                                              << 0 << QStringList{} << "";
        QTest::newRow("equal") << QByteArray("200 OK") << answer({3, 0, 0}, page) << QStringList{} << 0
                               << QStringList{} << "We are on the latest version already.";
        QTest::newRow("older") << QByteArray("200 OK") << answer({2, 99, 99}, page) << QStringList{} << 0
                               << QStringList{} << "We are on the latest version already.";
        QTest::newRow("missing version part") << QByteArray("200 OK") << answer({3}, page) << QStringList{} << 0
                                              << QStringList{} << "";
        // The body would offer an update if it were read, so the missing alert shows that the
        // status alone ends the check.
        QTest::newRow("status 404") << QByteArray("404 Not Found") << answer({4, 0, 0}, page) << QStringList{} << 0
                                    << QStringList{} << "";
        QTest::newRow("status 500") << QByteArray("500 Internal Server Error") << answer({4, 0, 0})
                                    << QStringList{} << 0 << QStringList{} << "";
        QTest::newRow("not JSON") << QByteArray("200 OK") << QByteArray("<html>moved</html>") << QStringList{} << 0
                                  << QStringList{} << "";
        QTest::newRow("no Kestrova member")
            << QByteArray("200 OK") << QByteArray("{\"Other\":{\"version\":[9,0,0]}}") << QStringList{} << 0
            << QStringList{} << "";
        // Spaces after a JSON document are allowed, so this would still parse as version 4.0.0.
        // Only the 102400 added bytes make it unacceptable.
        QTest::newRow("answer too long") << QByteArray("200 OK") << answer({4, 0, 0}) + QByteArray(100 * 1024, ' ')
                                         << QStringList{} << 0 << QStringList{} << "Update answer too long, ignored";
        QTest::newRow("no version") << QByteArray("200 OK") << QByteArray("{\"Kestrova\":{\"link\":\"https://a.example\"}}")
                                    << QStringList{} << 0 << QStringList{} << "";
    }
    void answerHandling()
    {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, buttons);
        QFETCH(int, press);
        QFETCH(QStringList, opened);
        QFETCH(QString, log);
        CannedHttp http;
        QVERIFY(http.listen());
        http.status = status;
        http.body = body;
        plat::FakeAlerts alerts;
        plat::FakeUrlOpener urls;
        LogCapture lines;

        QVERIFY(checkAndWait("Win", alerts, urls, http.base()));
        // Holds for the 404 and 500 rows too: a failed check is not tried again.
        QCOMPARE(http.connections, 1);
        if (!log.isEmpty())
            QVERIFY2(lines.has(log), qPrintable(lines.lines.join(" | ")));
        // An error status is still an answer from the server, so it must not be logged as a
        // network error.
        QVERIFY(!lines.hasPrefix("Network error: "));
        if (buttons.isEmpty()) {
            QVERIFY(alerts.shown.empty());
            QVERIFY(!lines.has("A new version is available!"));
            // A row with neither alert nor log line is a check that ended without a result, which
            // must not be reported as being up to date.
            if (log.isEmpty())
                QVERIFY(!lines.has("We are on the latest version already."));
            return;
        }
        QCOMPARE(int(alerts.shown.size()), 1);
        QCOMPARE(alerts.shown[0].title, "Update Available?");
        QCOMPARE(alerts.shown[0].buttons, buttons);
        // Two buttons mean there is a page to open, so the text asks a question; with OK alone it
        // only states the fact.
        QCOMPARE(alerts.shown[0].text, buttons.size() == 2
                     ? "A new version of Kestrova is available. Do you want to download it now?"
                     : "A new version of Kestrova is available.");
        // The button is pressed after the reply has been deleted, so the handler cannot depend on
        // the reply for the link.
        alerts.answer(press);
        QCOMPARE(urls.opened, opened);
    }

    void networkErrorIsLoggedOnly()
    {
        quint16 closedPort = 0;
        {
            // Finds a port where nothing listens: the probe gets a free one, its number is kept,
            // and leaving the block closes it again.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closedPort = probe.serverPort();
        }
        plat::FakeAlerts alerts;
        plat::FakeUrlOpener urls;
        LogCapture lines;
        QVERIFY(checkAndWait("Win", alerts, urls, QStringLiteral("http://127.0.0.1:%1").arg(closedPort)));
        QVERIFY(lines.hasPrefix("Network error: "));
        QVERIFY(alerts.shown.empty());
    }

    // Both checks are under way at the same time and each must bring its own alert, so an earlier
    // or running check may not suppress a later one.
    void everyCheckCanOfferTheUpdateAgain()
    {
        CannedHttp http;
        QVERIFY(http.listen());
        http.body = answer({3, 0, 1});
        plat::FakeAlerts alerts;
        plat::FakeUrlOpener urls;
        QPointer<QNetworkReply> first = checkForUpdates("Win", alerts, urls, http.base());
        QPointer<QNetworkReply> second = checkForUpdates("Win", alerts, urls, http.base());
        QVERIFY(first && second);
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull() && second.isNull(), WAIT_MS);
        QCOMPARE(int(alerts.shown.size()), 2);
        QCOMPARE(http.connections, 2);
    }

    // "WinPhone" starts with the "Win" that the other tests pass, so comparing only the beginning
    // of the name would fail here.
    void noRequestOffWindows_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::newRow("Android") << "Android";
        QTest::newRow("iPhone OS") << "iPhone OS";
        QTest::newRow("WinPhone") << "WinPhone";
        QTest::newRow("unknown") << "";
    }
    void noRequestOffWindows()
    {
        QFETCH(QString, platform);
        CannedHttp http;
        QVERIFY(http.listen());
        // A version that would raise an alert, so a request that slipped through would show up in
        // both checks below.
        http.body = answer({4, 0, 0});
        plat::FakeAlerts alerts;
        plat::FakeUrlOpener urls;
        QVERIFY(checkForUpdates(platform, alerts, urls, http.base()) == nullptr);
        QTest::qWait(100); // time enough for a connection that should not come
        QCOMPARE(http.connections, 0);
        QVERIFY(alerts.shown.empty());
    }

    // The check adds /downloads/versions.json to the base itself, so a base that already held
    // /downloads would double that part of the path.
    void buildSettingIsABaseAddress()
    {
        QVERIFY(plat::isWebUrl(defaultUpdateServer()));
        QVERIFY(!defaultUpdateServer().contains("/downloads"));
    }
};

// Gives the tests an event loop, which the sockets and waits need, without a graphical interface.
QTEST_GUILESS_MAIN(TestCheckForUpdates)
#include "test_checkForUpdates.moc"
