/*
 * Drives the main menu page as a user, the telemetry hub and the clock would, and checks what it
 * shows, stores and passes on. A rig stands in for the rest of the app: tests put settings in its
 * store, tap through it, send datagrams into its hub and advance its time, which fades and page
 * changes depend on. Datagrams reach the page as data events, and the first one with telemetry
 * hands over to the next page. Notices have to be acknowledged and network details set before the
 * page is shown, because showing it uses both.
 */
#include "pages/mainmenuPage.h"

#include "MenuTestKit.h"
#include "platform/Overlap.h"
#include "platform/Render.h"
#include "app/LogCapture.h"
#include "telemetry/HubTestKit.h"
#include "telemetry/PacketBuilder.h"
#include "telemetry/TelemetryRecord.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

using menutest::MenuRig;

namespace {

// kWaitingTelemetry is also what a freshly shown menu says, so a row expecting it can mean that an
// event changed nothing.
const QString kWaitingTelemetry = QStringLiteral("Waiting for Transmitter Signal...");
const QString kWaitingGame = QStringLiteral("Waiting for Project Cars to start...");
const QString kOffline = QStringLiteral("Wifi appears to be offline!");

// The ids are both the order of showing and the settings toggles that record a notice as read.
// notify_WinAvailable has to stay first, because the Win row drops it with mid(1).
const QStringList kNoticeIds{"notify_WinAvailable", "notify_SwipeLiteHud", "notify_SwipeRacePage",
                             "notify_ConfigureApp"};

// The record goes along as a pointer, so the caller's record has to live until the callback
// returns. Without one the event carries an empty value, for the rows where a telemetry type comes
// without telemetry.
DataEvent dataEvent(const QString& type, TelemetryRecord* record = nullptr)
{
    if (record)
        return {type, record};
    return {type, std::monostate{}};
}

// A menu shown on a store where the notices were acknowledged before.
struct ShownMenu : MenuRig {
    explicit ShownMenu(const QString& platform = QStringLiteral("Android"), const QJsonObject& settings = {},
                       bool pendingNotices = false)
        : MenuRig(platform, settings)
    {
        // Acknowledging has to come before show(): the page offers its unread notices when it is
        // shown, and an open one holds back the hub's events.
        if (!pendingNotices)
            acknowledgeNotices();
        page = show();
    }
    // Usable until a hand-over has run its course. The page is removed after the cross-fade, and
    // tests that go on from there ask the rig for the menu again.
    mainmenuPage* page = nullptr;
};

} // namespace

// Qt Test runs the private slots in the order listed and pairs a slot with its _data slot by name,
// so the two need not stand next to each other.
class TestMainmenuPage : public QObject {
    Q_OBJECT
private slots:
    void buildsTheMenu();
    void deviceGroupLine_data();
    void deviceGroupLine();
    void modeButtonsShowTheStoredMode_data();
    void modeButtonsShowTheStoredMode();
    void modeChoiceIsStoredAndSwitchesTheHub_data();
    void modeChoiceIsStoredAndSwitchesTheHub();
    void firstShowingCreatesTheHubAndShowsItsAddress();
    void dataEvents_data();
    void dataEvents();
    void waitingTextsFromTheHub();
    void addressLineOfflineCases_data();
    void addressLineOfflineCases();
    void afterAReloadNoListenerEventArrives();
    void noticesShowOnceEach_data();
    void noticesShowOnceEach();
    void telemetryWaitsForTheNotices();
    void ratingPrompt_data();
    void ratingPrompt();
    void ratingAnswers_data();
    void ratingAnswers();
    void helpPagesAndClosing();
    void helpButtonReopensAtPageOne();
    void helpTickStaysAtOnePlace_data();
    void menuTextsKeepApart();
    void helpTickStaysAtOnePlace();
    void helpHiddenAfterTheFirstHandOver();
    void ipFilterEntry_data();
    void ipFilterEntry();
    void ipFilterSubmitKeyActsAsTheTick();
    void validIPFilter_data();
    void validIPFilter();
    void storedInvalidFilterIsNotPassedOn();
    void handOverOnFirstTelemetry_data();
    void handOverOnFirstTelemetry();
    void handOverOnceWhileCrossFading();
    void optionsOverlayFreezesTheMenu();
    void backgroundTapsReachTheShellOnlyInTheSimulator_data();
    void backgroundTapsReachTheShellOnlyInTheSimulator();
    void winPhoneHasNoCogAndNoField();
    void everyImageHasAPainter();
    void renders();
};

void TestMainmenuPage::buildsTheMenu()
{
    // Made before the menu so that the lines logged while it is built are caught; the loop at the
    // end looks for them.
    LogCapture log;
    ShownMenu m;
    mainmenuPage* p = m.page;
    QVERIFY(p);
    QCOMPARE(p->versionText()->text(), QStringLiteral("v3.0"));
    QCOMPARE(p->waitingText()->text(), kWaitingTelemetry);
    // Positions are relative to the view, which sits at the stage centre, with y growing
    // downwards: the logo is 48 above the middle, the mode buttons 208 below it.
    QCOMPARE(p->logo()->pos(), QPointF(0, -48));
    QCOMPARE(p->versionText()->pos(), QPointF(184, -118));
    QCOMPARE(p->versionText()->anchorX(), 0.0);
    QCOMPARE(p->addressText()->pos(), QPointF(0, -74));
    QCOMPARE(p->deviceGroupText()->pos(), QPointF(0, -51));
    QCOMPARE(p->waitingText()->pos(), QPointF(0, 132));
    QCOMPARE(p->pcButton()->pos(), QPointF(-150, 208));
    QCOMPARE(p->consoleButton()->pos(), QPointF(150, 208));
    QCOMPARE(p->modePrompt()->pos(), QPointF(0, 256));
    QCOMPARE(p->modePrompt()->alpha(), 0.5);
    QCOMPARE(p->helpButton()->pos(), QPointF(440, 280));
    QCOMPARE(p->helpButton()->alpha(), 0.8);
    QCOMPARE(p->cog()->pos(), QPointF(-440, 280));
    QCOMPARE(p->cogPopup()->count(), 2);
    // The popup counts its items from 1, so itemAt(2) is the last of the two.
    QCOMPARE(p->cogPopup()->itemAt(1)->label, QStringLiteral("Options"));
    QCOMPARE(p->cogPopup()->itemAt(2)->label, QStringLiteral("Set IP Address Filter"));
    QVERIFY(!p->entryLayer()->isVisible());
    // The entry field already exists once the page is shown, but stays hidden until the filter
    // entry opens.
    QVERIFY(p->entryField() && !p->entryField()->isVisible());
    QCOMPARE(p->view()->scenePos(), m.stage.centre());
    // First run: the help is open at page 1.
    QVERIFY(p->helpPanel()->isVisible());
    QCOMPARE(p->helpHeader()->text(), QStringLiteral("Getting Started"));
    QVERIFY(p->helpBody()->text().startsWith(QStringLiteral("Two interface options are available for Kestrova.")));
    QVERIFY(p->helpBody()->text().contains(QStringLiteral("\n\nDirect Mode requires Project CARS Patch v7.0+.")));
    for (const char* line : {"[MAINMENU]:create", "[MAINMENU]:willShow", "[MAINMENU]:didShow"})
        QVERIFY2(log.has(QString::fromLatin1(line)), line);
}

// The setting counts groups from 0 and the line from 1: a stored 3 reads "Device Group: 4". A
// negative number, a text or no value at all is treated like 0 and shows 1.
void TestMainmenuPage::deviceGroupLine_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << "Device Group: 1";
    QTest::newRow("0") << QJsonValue(0) << "Device Group: 1";
    QTest::newRow("-2") << QJsonValue(-2) << "Device Group: 1";
    QTest::newRow("3") << QJsonValue(3) << "Device Group: 4";
    QTest::newRow("not a number") << QJsonValue(QStringLiteral("two")) << "Device Group: 1";
}

void TestMainmenuPage::deviceGroupLine()
{
    QFETCH(QJsonValue, stored);
    QFETCH(QString, shown);
    QJsonObject settings;
    // An Undefined value stands for a store without the key, so nothing is inserted.
    if (!stored.isUndefined())
        settings.insert(QStringLiteral("deviceGroup"), stored);
    ShownMenu m(QStringLiteral("Android"), settings);
    QCOMPARE(m.page->deviceGroupText()->text(), shown);
}

// The PC button uses frames 1 and 2, the console button 3 and 4, and the higher of a pair marks
// the chosen mode. A row therefore has one high and one low frame: 2 and 3 for Shared Memory, 1
// and 4 for Direct Mode.
void TestMainmenuPage::modeButtonsShowTheStoredMode_data()
{
    QTest::addColumn<bool>("consoleMode");
    QTest::addColumn<int>("pcFrame");
    QTest::addColumn<int>("consoleFrame");
    QTest::newRow("Shared Memory") << false << 2 << 3;
    QTest::newRow("Direct Mode") << true << 1 << 4;
}

void TestMainmenuPage::modeButtonsShowTheStoredMode()
{
    QFETCH(bool, consoleMode);
    QFETCH(int, pcFrame);
    QFETCH(int, consoleFrame);
    ShownMenu m(QStringLiteral("Android"), {{QStringLiteral("consoleMode"), consoleMode}});
    QCOMPARE(m.page->pcButton()->frame(), pcFrame);
    QCOMPARE(m.page->consoleButton()->frame(), consoleFrame);
    QCOMPARE(m.hub->consoleMode(), consoleMode);
}

// The last two rows tap the mode already in use. The stored value stays as it was, yet the hub
// must still report the mode.
void TestMainmenuPage::modeChoiceIsStoredAndSwitchesTheHub_data()
{
    QTest::addColumn<bool>("storedBefore");
    QTest::addColumn<bool>("tapConsole");
    QTest::newRow("PC to console") << false << true;
    QTest::newRow("console to PC") << true << false;
    QTest::newRow("console again") << true << true;
    QTest::newRow("PC again") << false << false;
}

void TestMainmenuPage::modeChoiceIsStoredAndSwitchesTheHub()
{
    QFETCH(bool, storedBefore);
    QFETCH(bool, tapConsole);
    ShownMenu m(QStringLiteral("Android"), {{QStringLiteral("consoleMode"), storedBefore}});
    // On a first run the help lies over the menu and would take the tap meant for the button.
    m.page->helpBackground()->setVisible(false);
    m.page->helpPanel()->setVisible(false);
    QVector<bool> modes;
    // The address of modes serves as the owner key. The callback writes into this local, which is
    // destroyed before the rig, so it has to be removed again at the end of the test.
    m.hub->addApiModeCallback(&modes, [&modes](bool c) { modes << c; });
    // Emptied because the first showing already filled the line; text found after the tap must
    // come from the restarted listener.
    m.page->addressText()->setText(QString());

    QVERIFY(m.tap(tapConsole ? m.page->consoleButton() : m.page->pcButton()));

    QCOMPARE(m.config->getToggle(QStringLiteral("consoleMode")), tapConsole);
    QCOMPARE(m.hub->consoleMode(), tapConsole);
    // The listener restarts even for the mode in use, and its event refreshes the address.
    QCOMPARE(modes, QVector<bool>{tapConsole});
    QVERIFY(m.page->addressText()->text().startsWith(QStringLiteral("Device IP: ")));
    QCOMPARE(m.page->pcButton()->frame(), tapConsole ? 1 : 2);
    QCOMPARE(m.page->consoleButton()->frame(), tapConsole ? 4 : 3);
    QVERIFY(m.runtimeTouches.isEmpty());
    m.hub->removeApiModeCallback(&modes);
}

void TestMainmenuPage::firstShowingCreatesTheHubAndShowsItsAddress()
{
    MenuRig m;
    m.acknowledgeNotices();
    // Showing the page creates the hub, which is how the page gets to hear the listener's very
    // first event. The single owner checked below means that the page registered its callback
    // once.
    QVERIFY(!m.hub->isCreated());
    mainmenuPage* p = m.show();
    QVERIFY(m.hub->isCreated());
    QVERIFY(p->isListening());
    QCOMPARE(m.hub->callbackOwners().size(), size_t(1));
    // The hub's own "startUDPListener" text (whatever address this machine has).
    QVERIFY(p->addressText()->text().startsWith(QStringLiteral("Device IP: ")));
    QCOMPARE(p->waitingText()->text(), kWaitingTelemetry);
}

void TestMainmenuPage::dataEvents_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("withRecord");
    QTest::addColumn<QString>("gate"); // "", "overlay", "notice"
    QTest::addColumn<QString>("waiting");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("handsOver");

    const QString none;
    const QString ip = QStringLiteral("Device IP: 10.1.2.3");
    // The same five events meet an open gate and two closed ones. With an overlay or a notice up
    // nothing may change, so the expected texts are the starting ones and no hand-over follows.
    for (const QString& gate : {QString(), QStringLiteral("overlay"), QStringLiteral("notice")}) {
        const bool open = gate.isEmpty();
        const QString tag = gate.isEmpty() ? QStringLiteral("") : gate + QStringLiteral(": ");
        QTest::newRow(qPrintable(tag + "WaitingTelemetry"))
            << "WaitingTelemetry" << false << gate << kWaitingTelemetry << none << false;
        QTest::newRow(qPrintable(tag + "WaitingQuorvelStart"))
            << "WaitingQuorvelStart" << false << gate << (open ? kWaitingGame : kWaitingTelemetry) << none << false;
        QTest::newRow(qPrintable(tag + "startUDPListener"))
            << "startUDPListener" << false << gate << kWaitingTelemetry << (open ? ip : none) << false;
        QTest::newRow(qPrintable(tag + "DataInit")) << "DataInit" << true << gate << kWaitingTelemetry << none << open;
        QTest::newRow(qPrintable(tag + "DataUpdate"))
            << "DataUpdate" << true << gate << kWaitingTelemetry << none << open;
    }
    // The type alone is not enough: a hand-over needs a record with it. The type must also match
    // letter by letter, so "dataupdate" is ignored just like an unknown one.
    QTest::newRow("DataUpdate without a record") << "DataUpdate" << false << none << kWaitingTelemetry << none << false;
    QTest::newRow("DataInit without a record") << "DataInit" << false << none << kWaitingTelemetry << none << false;
    QTest::newRow("unknown type") << "DataSomething" << true << none << kWaitingTelemetry << none << false;
    QTest::newRow("type compared as text") << "dataupdate" << true << none << kWaitingTelemetry << none << false;
}

void TestMainmenuPage::dataEvents()
{
    QFETCH(QString, type);
    QFETCH(bool, withRecord);
    QFETCH(QString, gate);
    QFETCH(QString, waiting);
    QFETCH(QString, address);
    QFETCH(bool, handsOver);

    ShownMenu m(QStringLiteral("Android"), {}, gate == QLatin1String("notice"));
    mainmenuPage* p = m.page;
    // Showing the page may have filled the line through the hub's own listener event. Emptied, it
    // shows what the one event below does.
    p->addressText()->setText(QString());
    // Called directly, so the gate is tested without an overlay scene.
    if (gate == QLatin1String("overlay"))
        p->overlayBegan();
    QCOMPARE(p->notification()->isVisible(), gate == QLatin1String("notice"));

    TelemetryRecord record;
    DataEvent e = dataEvent(type, withRecord ? &record : nullptr);
    // This event carries the finished line as text, in place of the empty value that dataEvent()
    // put there.
    if (type == QLatin1String("startUDPListener"))
        e.data = QStringLiteral("Device IP: 10.1.2.3");
    p->onDataCallback(e);

    QCOMPARE(p->waitingText()->text(), waiting);
    QCOMPARE(p->addressText()->text(), address);
    // A hand-over leaves four traces: a call for the next page, the flag on the page, the help
    // hidden from then on, and a start counted, here from 0 to 1. An event that does not hand over
    // must leave none of them.
    QCOMPARE(m.nextPageCalls, handsOver ? 1 : 0);
    QCOMPARE(p->hasHandedOver(), handsOver);
    QCOMPARE(m.config->getToggle(QStringLiteral("hideGettingStarted")), handsOver);
    QCOMPARE(m.config->getValue(QStringLiteral("AppStartCount"), 0).toInt(), handsOver ? 1 : 0);
}

// Goes through the hub, where dataEvents calls the page directly: a datagram is sent in and the
// hub turns it into the event, so the event names of the two sides are checked against each other.
void TestMainmenuPage::waitingTextsFromTheHub()
{
    ShownMenu m;
    mainmenuPage* p = m.page;
    // The companion runs, the game does not.
    m.send(hubtest::netHeader(QStringLiteral("nosharedmemory")));
    QCOMPARE(p->waitingText()->text(), kWaitingGame);
    // A socket reset (resume) announces the listener again.
    p->addressText()->setText(QString());
    m.hub->resetSocket();
    QVERIFY(p->addressText()->text().startsWith(QStringLiteral("Device IP: ")));
    QCOMPARE(m.nextPageCalls, 0);
}

void TestMainmenuPage::addressLineOfflineCases_data()
{
    QTest::addColumn<bool>("hasAddress");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("offline");
    QTest::newRow("none") << false << QString() << true;
    QTest::newRow("empty") << true << QString() << true;
    QTest::newRow("0.0.0.0") << true << "0.0.0.0" << true;
    QTest::newRow("127.0.0.1") << true << "127.0.0.1" << true;
    QTest::newRow("192.168.1.20") << true << "192.168.1.20" << false;
    QTest::newRow("10.0.0.7") << true << "10.0.0.7" << false;
}

void TestMainmenuPage::addressLineOfflineCases()
{
    QFETCH(bool, hasAddress);
    QFETCH(QString, address);
    QFETCH(bool, offline);
    MenuRig m;
    m.acknowledgeNotices();
    // The details have to be in place before show(), which creates the hub and lets its listener
    // announce the address. That is why a plain MenuRig is used here and not a ShownMenu.
    m.details = NetworkDetails{hasAddress ? std::optional<QString>(address) : std::nullopt, QStringLiteral("tablet")};
    mainmenuPage* p = m.show();
    if (offline)
        QCOMPARE(p->addressText()->text(), kOffline);
    else
        QVERIFY(p->addressText()->text().startsWith(QStringLiteral("Device IP: ")));
}

// The hub announces the address when its listener starts. Here the listener is already running
// when the page is rebuilt, so no event comes and the line stays empty. That is the expected
// state, not a missing text.
void TestMainmenuPage::afterAReloadNoListenerEventArrives()
{
    MenuRig m;
    m.acknowledgeNotices();
    m.show();
    // As a scene reload does: the menu goes, the hub stays, the menu is built again.
    m.scenes.goTo(QStringLiteral("vehiclePage"));
    m.scenes.remove(QString::fromLatin1(mainmenuPage::NAME));
    mainmenuPage* p = m.show();
    QCOMPARE(p->addressText()->text(), QString());
    QCOMPARE(p->waitingText()->text(), kWaitingTelemetry);
    QVERIFY(p->isListening());
    // Still one owner: the removed page took its callback with it.
    QCOMPARE(m.hub->callbackOwners().size(), size_t(1));

    m.scenes.goTo(QStringLiteral("vehiclePage"));
    m.scenes.remove(QString::fromLatin1(mainmenuPage::NAME));
    // Without a network the rebuilt page writes the offline line although the hub announces
    // nothing, so this case does not depend on a listener event.
    m.details = NetworkDetails{std::nullopt, {}};
    QCOMPARE(m.show()->addressText()->text(), kOffline);
}

void TestMainmenuPage::noticesShowOnceEach_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("Android") << "Android" << kNoticeIds;
    QTest::newRow("iPhone OS") << "iPhone OS" << kNoticeIds;
    QTest::newRow("Win") << "Win" << kNoticeIds.mid(1);
}

void TestMainmenuPage::noticesShowOnceEach()
{
    QFETCH(QString, platform);
    QFETCH(QStringList, ids);
    // hideGettingStarted keeps the help closed, which would otherwise lie over the notices and
    // take the taps on their tick.
    MenuRig m(platform, {{QStringLiteral("hideGettingStarted"), true}});
    mainmenuPage* p = m.show();
    UIControl_Notification* n = p->notification();
    QStringList shown;
    // The front message is the one on show. Its tick must store its id and bring up the next one,
    // so the loop ends once the last notice is read and shown holds the ids in order.
    while (n->isVisible()) {
        shown << n->messages().front().id;
        QCOMPARE(n->header()->text(), QStringLiteral("Did you know?"));
        QVERIFY(m.tap(n->tick()));
        QVERIFY(m.config->getToggle(shown.last()));
    }
    QCOMPARE(shown, ids);
    if (platform != QLatin1String("Win"))
        QVERIFY(!m.config->getToggle(QStringLiteral("notify_WinAvailable")) || ids.contains("notify_WinAvailable"));

    // The next build of the menu offers none of them.
    m.scenes.goTo(QStringLiteral("vehiclePage"));
    m.scenes.remove(QString::fromLatin1(mainmenuPage::NAME));
    QVERIFY(!m.show()->notification()->isVisible());
}

void TestMainmenuPage::telemetryWaitsForTheNotices()
{
    // Direct Mode is set because the race packets sent below belong to it; the Shared Memory tests
    // send the hubtest messages instead.
    MenuRig m(QStringLiteral("Android"), {{QStringLiteral("consoleMode"), true}});
    mainmenuPage* p = m.show();
    QVERIFY(p->notification()->isVisible());
    // The hub's first "startUDPListener" came while a notice showed: the line stays empty.
    QCOMPARE(p->addressText()->text(), QString());
    // Telemetry does not take the user away from the help and the notices.
    m.send(QByteArray(pkt::racePacket(4, 100)));
    QCOMPARE(m.nextPageCalls, 0);
    // The help lies above the notices: its tick first, four times.
    for (int i = 0; i < 4; ++i) {
        QVERIFY(m.tap(p->helpTick()));
        // 600 ms let the fade to the next page finish before the next tap.
        m.time.advance(600);
    }
    QVERIFY(!p->helpPanel()->isVisible());
    QCOMPARE(m.nextPageCalls, 0);
    while (p->notification()->isVisible())
        QVERIFY(m.tap(p->notification()->tick()));
    // Closing the last notice does not hand over by itself. The packet that came while it was open
    // is not made up for; it takes a new one to leave the menu.
    QCOMPARE(m.nextPageCalls, 0);
    m.send(QByteArray(pkt::racePacket(4, 120)));
    QCOMPARE(m.nextPageCalls, 1);
}

// The menu asks from a count of 3 on unless AppRated is set, and on Win and WinPhone not even at
// 9. A count stored as text is no count: "9" does not ask.
void TestMainmenuPage::ratingPrompt_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QJsonValue>("startCount");
    QTest::addColumn<QJsonValue>("rated");
    QTest::addColumn<bool>("asked");
    const QJsonValue absent(QJsonValue::Undefined);
    QTest::newRow("count absent") << "iPhone OS" << absent << absent << false;
    QTest::newRow("count 2") << "iPhone OS" << QJsonValue(2) << absent << false;
    QTest::newRow("count 3") << "iPhone OS" << QJsonValue(3) << absent << true;
    QTest::newRow("count 3 Android") << "Android" << QJsonValue(3) << QJsonValue(false) << true;
    QTest::newRow("count 3 rated") << "iPhone OS" << QJsonValue(3) << QJsonValue(true) << false;
    QTest::newRow("count 9 Win") << "Win" << QJsonValue(9) << absent << false;
    QTest::newRow("count 9 WinPhone") << "WinPhone" << QJsonValue(9) << absent << false;
    QTest::newRow("count not a number") << "Android" << QJsonValue(QStringLiteral("9")) << absent << false;
}

void TestMainmenuPage::ratingPrompt()
{
    QFETCH(QString, platform);
    QFETCH(QJsonValue, startCount);
    QFETCH(QJsonValue, rated);
    QFETCH(bool, asked);
    QJsonObject settings;
    if (!startCount.isUndefined())
        settings.insert(QStringLiteral("AppStartCount"), startCount);
    if (!rated.isUndefined())
        settings.insert(QStringLiteral("AppRated"), rated);
    ShownMenu m(platform, settings);
    // A failed comparison leaves the test here, so front() below is not called on an empty list.
    QCOMPARE(int(m.alerts.shown.size()), asked ? 1 : 0);
    if (asked) {
        const auto& a = m.alerts.shown.front();
        QCOMPARE(a.title, QStringLiteral("Rate this App"));
        QCOMPARE(a.text, QStringLiteral("Please support the ongoing development of this app by leaving an app "
                                        "rating.\r\n\r\nWould you like to rate this app?"));
        QCOMPARE(a.buttons, (QStringList{"Yes", "No", "Ask Me Later"}));
    }
}

// AppRated works as "do not ask again": No sets it as well, without opening the store, and Ask Me
// Later leaves it unset. The button is an index into Yes, No, Ask Me Later.
void TestMainmenuPage::ratingAnswers_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("rated");
    QTest::addColumn<int>("storeOpened");
    QTest::newRow("Yes") << 0 << true << 1;
    QTest::newRow("No") << 1 << true << 0;
    QTest::newRow("Ask Me Later") << 2 << false << 0;
}

void TestMainmenuPage::ratingAnswers()
{
    QFETCH(int, button);
    QFETCH(bool, rated);
    QFETCH(int, storeOpened);
    ShownMenu m(QStringLiteral("Android"), {{QStringLiteral("AppStartCount"), 5}});
    QCOMPARE(int(m.alerts.shown.size()), 1);
    // The answer may come after the menu handed over and went.
    m.page->onDataCallback(dataEvent(QStringLiteral("DataUpdate"), &m.hub->telemetry()));
    m.time.advance(200);
    // 200 ms cover the cross-fade and the removal after it. With the page gone, storing the answer
    // and asking for the store must work without touching it.
    QVERIFY(!m.menu());
    m.alerts.answer(button);
    QCOMPARE(m.config->getToggle(QStringLiteral("AppRated")), rated);
    QCOMPARE(int(m.rating.requests.size()), storeOpened);
    if (storeOpened) {
        const plat::RatingRequest& r = m.rating.requests.front();
        QVERIFY(!r.iosAppId.isEmpty());
        QVERIFY(!r.androidPackage.isEmpty());
        QCOMPARE(r.androidStores, (QStringList{"google", "samsung", "amazon", "nook"}));
    }
    // The next build of the menu asks again only after "Ask Me Later".
    m.show();
    // An answered alert is off the list, so 0 means that the new menu did not ask and 1 is its own
    // question.
    QCOMPARE(int(m.alerts.shown.size()), rated ? 0 : 1);
}

void TestMainmenuPage::helpPagesAndClosing()
{
    LogCapture log;
    ShownMenu m;
    mainmenuPage* p = m.page;
    // Headers of pages 2 to 4, hence the next - 2 below; page 1 is checked in buildsTheMenu. Page
    // 4 has the same header as page 1, so the page number is what tells them apart.
    const QStringList headers{"Direct Mode (UDP)", "Shared Memory (PC Only)", "Getting Started"};
    for (int next = 2; next <= 4; ++next) {
        QVERIFY(m.tap(p->helpTick()));
        QCOMPARE(p->infoPageNum(), next);
        // The number changes with the tap, the text later: 125 ms in, the panel is fading; at 275
        // ms the new header is written; by 575 ms the panel is opaque again. The background stays
        // visible from page to page.
        m.time.advance(125);
        QVERIFY(p->helpPanel()->alpha() < 1);
        m.time.advance(150);
        // Faded out, the new page written, fading in.
        QCOMPARE(p->helpHeader()->text(), headers.at(next - 2));
        m.time.advance(300);
        QCOMPARE(p->helpPanel()->alpha(), 1.0);
        QVERIFY(p->helpBackground()->isVisible());
    }
    // Page 3 named the hub's website, the default of the setting.
    QVERIFY(m.tap(p->helpTick()));
    // 5 is one past the last page and stands for a closed help. This time the background fades
    // too, and both are hidden 325 ms after the tap.
    QCOMPARE(p->infoPageNum(), 5);
    m.time.advance(125);
    QVERIFY(p->helpBackground()->alpha() < 1);
    m.time.advance(200);
    QVERIFY(!p->helpPanel()->isVisible());
    QVERIFY(!p->helpBackground()->isVisible());
    QVERIFY(log.has(QStringLiteral("Final page, hiding BG")));
    QVERIFY(log.has(QStringLiteral("Changing to next info page, current Page = 4")));
    // The menu below can be touched again.
    QVERIFY(m.tap(p->consoleButton()));
    QCOMPARE(m.config->getToggle(QStringLiteral("consoleMode")), true);
}

void TestMainmenuPage::helpButtonReopensAtPageOne()
{
    ShownMenu m(QStringLiteral("Android"), {{QStringLiteral("hideGettingStarted"), true}});
    mainmenuPage* p = m.page;
    QVERIFY(!p->helpPanel()->isVisible());
    QVERIFY(!p->helpBackground()->isVisible());
    QVERIFY(m.tap(p->helpButton()));
    QVERIFY(p->helpPanel()->isVisible());
    QVERIFY(p->helpBackground()->isVisible());
    QCOMPARE(p->helpPanel()->alpha(), 1.0);
    QCOMPARE(p->helpHeader()->text(), QStringLiteral("Getting Started"));
    QCOMPARE(p->infoPageNum(), 1);
    // The window is at least 256 high, and the body text has to end 48 or more above the tick's
    // position.
    QVERIFY(p->helpWindow()->height() >= 256);
    QVERIFY(p->helpTick()->y() - 48 >= p->helpBody()->y() + p->helpBody()->height());
    // Page 3 names the maker's website, a setting of ours.
    m.config->setValue(QStringLiteral("MakerWebsite"), QStringLiteral("www.tavrenne.example"));
    // The second tap comes while the first change of page is still fading and must count too, so
    // that page 3 is what shows after 600 ms. The setting was changed after the menu was built, so
    // the website has to be read when the page is written.
    QVERIFY(m.tap(p->helpTick()));
    QVERIFY(m.tap(p->helpTick()));
    m.time.advance(600);
    QVERIFY(p->helpBody()->text().contains(
        QStringLiteral("Goto www.tavrenne.example for Strellan download links and setup instructions.")));
    // A long page makes the window grow downwards, the tick clear of the text.
    const double bodyBottom = p->helpBody()->y() + p->helpBody()->height();
    QVERIFY(p->helpTick()->y() - 48 >= bodyBottom);
    QVERIFY(p->helpWindow()->height() > 256);
    QCOMPARE(p->helpTick()->x(), 240.0);
    // The top edge stays at -128 however tall the window gets. At a height of 256 the centre is at
    // 0; at 300 it would be at 22.
    QCOMPARE(p->helpWindow()->y() - p->helpWindow()->height() / 2, -128.0);
    // While the help is open the buttons below it cannot be touched.
    QVERIFY(m.tap(p->consoleButton()));
    QCOMPARE(m.config->getToggle(QStringLiteral("consoleMode")), false);
}

// The menu with its longest lines: address, device group, the waiting line of a companion
// without the game, the IP filter prompt's texts; no two collide or leave the screen.
void TestMainmenuPage::menuTextsKeepApart()
{
    ShownMenu m(QStringLiteral("Android"), {{QStringLiteral("hideGettingStarted"), true}, {QStringLiteral("deviceGroup"), 3}});
    m.page->addressText()->setText(QStringLiteral("Device IP: 255.255.255.255"));
    m.send(hubtest::netHeader(QStringLiteral("nosharedmemory")));
    QCOMPARE(plat::visibleTexts(m.page->view()).size(), 4); // version, address, group, waiting line
    // The count above keeps this from passing on a view whose texts are missing, where no overlap
    // could be found.
    QStringList problems = plat::findTextOverlaps(m.page->view());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    m.tap(m.page->cog());
    problems = plat::findTextOverlaps(m.page->cogPopup());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

// Page 3 names the website, so a long address needs more room there. That is the page where the
// text could push the tick away from its place.
void TestMainmenuPage::helpTickStaysAtOnePlace_data()
{
    QTest::addColumn<QString>("website"); // empty: the default
    QTest::newRow("default website") << QString();
    QTest::newRow("long website") << QStringLiteral(
        "www.tavrenne-telemetry-companion-downloads.example/companion/setup/instructions/for/every/platform");
}

// Every help page has its tick where the first one had it, so tapping on at one place
// leads through the help; the tick stays clear of the texts, and they of each other.
void TestMainmenuPage::helpTickStaysAtOnePlace()
{
    QFETCH(QString, website);
    QJsonObject settings;
    if (!website.isEmpty())
        settings.insert(QStringLiteral("MakerWebsite"), website);
    ShownMenu m(QStringLiteral("Android"), settings);
    mainmenuPage* p = m.page;
    QCOMPARE(p->infoPageNum(), 1);
    // Taken once, on page 1, in scene coordinates. The taps below go to the centre of this
    // rectangle and not to the tick object, so a tick that had moved away would be missed.
    const QRectF tick = p->helpTick()->sceneBoundingRect();
    // A round begins with the panel at rest, since 600 ms cover the fade. The tap of the last
    // round closes the help and leaves the number at 5.
    for (int page = 1; page <= mainmenuPage::HELP_PAGES; ++page) {
        QCOMPARE(p->infoPageNum(), page);
        QCOMPARE(p->helpTick()->sceneBoundingRect(), tick);
        plat::OverlapOptions o;
        // The tick is not a text, so its rectangle is passed as an area that the texts have to
        // stay out of.
        o.keepOut = {tick};
        const QStringList problems = plat::findTextOverlaps(p->helpPanel(), o);
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("page %1:\n").arg(page) + problems.join('\n')));
        if (page == 3 && !website.isEmpty()) {
            QVERIFY(p->helpBody()->text().contains(website));
            plat::writeTestPng(plat::renderStage(m.stage, QSize(1920, 1280)), QStringLiteral("mainmenu_help_longWebsite"));
        }
        QVERIFY(m.tapAt(tick.center()));
        m.time.advance(600);
    }
    QCOMPARE(p->infoPageNum(), 5);
    QVERIFY(!p->helpPanel()->isVisible());
}

void TestMainmenuPage::helpHiddenAfterTheFirstHandOver()
{
    MenuRig m;
    m.acknowledgeNotices();
    mainmenuPage* p = m.show();
    QVERIFY(p->helpPanel()->isVisible());
    // Open help does not hold back telemetry, unlike an open notice: the update hands over, and
    // that sets hideGettingStarted.
    m.send(hubtest::updateMessage());
    m.time.advance(200);
    QVERIFY(m.config->getToggle(QStringLiteral("hideGettingStarted")));
    // The page p pointed at went away after the cross-fade, so p has to be set anew.
    p = m.show();
    QVERIFY(!p->helpPanel()->isVisible());
}

// Text that is no address keeps the entry open and the old filter in force. Blank text is valid
// and removes the filter. Spaces around an address are cut off before it is stored.
void TestMainmenuPage::ipFilterEntry_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("after");
    QTest::newRow("valid") << "" << "192.168.1.20" << true << "192.168.1.20";
    QTest::newRow("replaces") << "10.0.0.5" << "192.168.1.21" << true << "192.168.1.21";
    QTest::newRow("stray spaces trimmed") << "" << " 192.168.1.20 " << true << "192.168.1.20";
    QTest::newRow("cleared") << "10.0.0.5" << "" << true << "";
    QTest::newRow("only spaces clear it") << "10.0.0.5" << "   " << true << "";
    QTest::newRow("three parts") << "10.0.0.5" << "192.168.1" << false << "10.0.0.5";
    QTest::newRow("part above 255") << "10.0.0.5" << "192.168.1.256" << false << "10.0.0.5";
    QTest::newRow("a word") << "" << "pc" << false << "";
    QTest::newRow("trailing text") << "10.0.0.5" << "192.168.1.20 x" << false << "10.0.0.5";
    QTest::newRow("IPv6") << "10.0.0.5" << "::1" << false << "10.0.0.5";
}

void TestMainmenuPage::ipFilterEntry()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, after);
    LogCapture log;
    ShownMenu m(QStringLiteral("Android"), {{QStringLiteral("IPFilter"), before}, {QStringLiteral("hideGettingStarted"), true}});
    mainmenuPage* p = m.page;
    // The stored filter reaches the hub when the page is shown, before anything is entered.
    QCOMPARE(m.hub->net().ipFilter(), before);

    // Cog, then "Set IP Address Filter".
    QVERIFY(m.tap(p->cog()));
    QVERIFY(p->cogPopup()->isVisible());
    QVERIFY(m.tap(p->cogPopup()->itemAt(2)->bg));
    QVERIFY(!p->cogPopup()->isVisible());
    QVERIFY(p->isEntryOpen());
    QVERIFY(p->entryLayer()->isVisible());
    // The rig supplies fake text fields, and the cast opens up what the page itself does not
    // offer: typing, the submit key, the rectangle and the focus.
    auto* field = static_cast<plat::FakeTextField*>(p->entryField());
    QCOMPARE(field->text(), before);
    QVERIFY(field->isVisible());
    QVERIFY(field->hasKeyboardFocus());
    // Centred on (480, 120) and 450 by 64 in size, so it runs from (255, 88) to (705, 152).
    QCOMPARE(field->rect, QRectF(480 - 225, 120 - 32, 450, 64));

    field->type(typed);
    QVERIFY(m.tap(p->entryTick()));
    QVERIFY(log.hasPrefix(QStringLiteral("acceptManualIP, bOk = true, kbTextBox.text = ")));
    // The open flag, the layer and the field have to change together. A refused text leaves them
    // open for correction, an accepted one closes them.
    QCOMPARE(p->isEntryOpen(), !accepted);
    QCOMPARE(p->entryLayer()->isVisible(), !accepted);
    QCOMPARE(field->isVisible(), !accepted);
    // Store and hub must hold the same filter afterwards, and a refusal changes neither.
    QCOMPARE(m.config->getValue(QStringLiteral("IPFilter"), QString()).toString(), after);
    QCOMPARE(m.hub->net().ipFilter(), after);
    if (accepted) {
        QCOMPARE(p->entryHint()->text(), QStringLiteral("Leave blank for no filter."));
        QVERIFY(log.has(QStringLiteral("IP Address Filter is ") + after));
    } else {
        QVERIFY(p->entryHint()->text().startsWith(QStringLiteral("That is not an IPv4 address")));
        // The user corrects it: clearing accepts every sender.
        field->type(QString());
        QVERIFY(m.tap(p->entryTick()));
        QVERIFY(!p->isEntryOpen());
        QCOMPARE(m.hub->net().ipFilter(), QString());
    }
}

void TestMainmenuPage::ipFilterSubmitKeyActsAsTheTick()
{
    ShownMenu m(QStringLiteral("Android"), {{QStringLiteral("hideGettingStarted"), true}});
    // Opens the entry directly, without the way through the cog that ipFilterEntry takes.
    m.page->attemptManualIP();
    auto* field = static_cast<plat::FakeTextField*>(m.page->entryField());
    field->type(QStringLiteral("10.0.0.9"));
    field->submit();
    QVERIFY(!m.page->isEntryOpen());
    // The focus has to go along with the entry, or the hidden field would still hold the keyboard.
    QVERIFY(!field->hasKeyboardFocus());
    QCOMPARE(m.hub->net().ipFilter(), QStringLiteral("10.0.0.9"));
    // Nothing more happens on a second submit.
    field->type(QStringLiteral("10.0.0.10"));
    field->submit();
    QCOMPARE(m.hub->net().ipFilter(), QStringLiteral("10.0.0.9"));
}

void TestMainmenuPage::validIPFilter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("filter");
    QTest::newRow("empty") << "" << true << "";
    QTest::newRow("spaces") << " \t " << true << "";
    QTest::newRow("address") << "192.168.0.10" << true << "192.168.0.10";
    QTest::newRow("tab and newline") << "\t192.168.0.10\n" << true << "192.168.0.10";
    QTest::newRow("leading zeros") << "010.001.000.009" << true << "10.1.0.9";
    QTest::newRow("all zeros") << "0.0.0.0" << true << "0.0.0.0";
    QTest::newRow("broadcast") << "255.255.255.255" << true << "255.255.255.255";
    QTest::newRow("256") << "1.2.3.256" << false << "";
    QTest::newRow("five parts") << "1.2.3.4.5" << false << "";
    QTest::newRow("short form") << "127.1" << false << "";
    QTest::newRow("inner space") << "192.168. 0.10" << false << "";
    QTest::newRow("sign") << "+1.2.3.4" << false << "";
    QTest::newRow("four-digit part") << "1.2.3.0004" << false << "";
    // The first character is a digit one in Unicode but not one of 0 to 9, so a check that takes
    // any Unicode digit would let it through.
    QTest::newRow("other digits") << QString::fromUtf8("\u0661.2.3.4") << false << "";
    QTest::newRow("host name") << "gamepc.local" << false << "";
}

void TestMainmenuPage::validIPFilter()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, filter);
    const std::optional<QString> got = mainmenuPage::validIPFilter(text);
    QCOMPARE(got.has_value(), valid);
    if (valid)
        QCOMPARE(*got, filter);
}

void TestMainmenuPage::storedInvalidFilterIsNotPassedOn()
{
    // One stray space in the file would drop every datagram without a word.
    ShownMenu m(QStringLiteral("Android"), {{QStringLiteral("IPFilter"), QStringLiteral("192.168.1.20 ")}});
    QCOMPARE(m.hub->net().ipFilter(), QStringLiteral("192.168.1.20"));
    // Text that is no address, and below it a number where text belongs, give the hub an empty
    // filter. Passed on as it stands, such a value would match no sender at all.
    ShownMenu bad(QStringLiteral("Android"), {{QStringLiteral("IPFilter"), QStringLiteral("my pc")}});
    QCOMPARE(bad.hub->net().ipFilter(), QString());
    ShownMenu number(QStringLiteral("Android"), {{QStringLiteral("IPFilter"), 5}});
    QCOMPARE(number.hub->net().ipFilter(), QString());
}

// The mode has to suit the kind of packet, so two kinds are sent in Direct Mode and two in Shared
// Memory. Between them they cover both event types that end the wait.
void TestMainmenuPage::handOverOnFirstTelemetry_data()
{
    QTest::addColumn<bool>("consoleMode");
    QTest::addColumn<QString>("kind");
    QTest::newRow("Direct Mode names: DataInit") << true << "names";
    QTest::newRow("Direct Mode telemetry") << true << "telemetry";
    QTest::newRow("Shared Memory init: DataInit") << false << "init";
    QTest::newRow("Shared Memory update: DataUpdate") << false << "update";
}

void TestMainmenuPage::handOverOnFirstTelemetry()
{
    QFETCH(bool, consoleMode);
    QFETCH(QString, kind);
    LogCapture log;
    ShownMenu m(QStringLiteral("Android"), {{QStringLiteral("consoleMode"), consoleMode}, {QStringLiteral("AppStartCount"), 1}});
    QStringList seen;
    // A second listener next to the page, to show which event the datagram became. It is removed
    // before the last check, so 0 owners there means that the page has left as well.
    m.hub->addCallback(&seen, [&seen](const DataEvent& e) { seen << e.type; });
    if (kind == QLatin1String("names"))
        m.send(QByteArray(pkt::driverNames()));
    else if (kind == QLatin1String("telemetry"))
        m.send(QByteArray(pkt::racePacket(6, 300)));
    else if (kind == QLatin1String("init"))
        m.send(hubtest::initMessage());
    else
        m.send(hubtest::updateMessage());
    // One datagram has to give one event, and the very first one already has to be of a type that
    // hands over.
    QCOMPARE(seen.size(), 1);
    QVERIFY(seen.first() == QLatin1String("DataInit") || seen.first() == QLatin1String("DataUpdate"));
    QCOMPARE(m.nextPageCalls, 1);
    QVERIFY(log.has(QStringLiteral("Receiving Telemetry, starting...")));
    QVERIFY(m.config->getToggle(QStringLiteral("hideGettingStarted")));
    // The store began at 1, so 2 shows that the start is added to the old count and not written
    // over it.
    QCOMPARE(m.config->getValue(QStringLiteral("AppStartCount"), 0).toInt(), 2);
    // Listening ends with the hand-over itself: no time has been advanced here, so the cross-fade
    // has not run yet.
    QVERIFY(!m.page->isListening());
    m.hub->removeCallback(&seen);
    QCOMPARE(m.hub->callbackOwners().size(), size_t(0));
}

// Datagrams keep arriving 1 ms apart while the 100 ms cross-fade runs: each one used to be
// a hand-over of its own, skipping pages and counting starts twice.
void TestMainmenuPage::handOverOnceWhileCrossFading()
{
    LogCapture log;
    ShownMenu m(QStringLiteral("Android"), {{QStringLiteral("consoleMode"), true}});
    // The first packet starts the cross-fade, and the other 59 arrive within its first 60 ms.
    for (int i = 0; i < 60; ++i) {
        m.send(QByteArray(pkt::racePacket(6, 300 + i)));
        m.time.advance(1);
    }
    QVERIFY(m.scenes.isTransitioning() || m.scenes.currentName() == QLatin1String("vehiclePage"));
    // Called directly, past the hub: even an event that still gets to the page must not hand over
    // a second time. The page still exists because the fade has not run out.
    m.page->onDataCallback(dataEvent(QStringLiteral("DataUpdate"), &m.hub->telemetry()));
    m.time.advance(100);
    QCOMPARE(m.nextPageCalls, 1);
    QCOMPARE(log.lines.count(QStringLiteral("Receiving Telemetry, starting...")), 1);
    QCOMPARE(m.config->getValue(QStringLiteral("AppStartCount"), 0).toInt(), 1);
    QCOMPARE(m.scenes.currentName(), QStringLiteral("vehiclePage"));
    QCOMPARE(m.firstPage->shown, 1);
    // Hidden, then removed 10 ms later.
    m.time.advance(20);
    QVERIFY(!m.scenes.exists(QString::fromLatin1(mainmenuPage::NAME)));
    for (const char* line : {"[MAINMENU]:willHide", "[MAINMENU]:didHide", "[MAINMENU]:destroy"})
        QVERIFY2(log.has(QString::fromLatin1(line)), line);
    QCOMPARE(m.hub->callbackOwners().size(), size_t(0));
    // With no owner left in the hub, a late packet must not start another change of page.
    m.send(QByteArray(pkt::racePacket(6, 400)));
    QCOMPARE(m.nextPageCalls, 1);
}

void TestMainmenuPage::optionsOverlayFreezesTheMenu()
{
    LogCapture log;
    ShownMenu m(QStringLiteral("Android"), {{QStringLiteral("hideGettingStarted"), true}});
    mainmenuPage* p = m.page;
    QVERIFY(m.tap(p->cog()));
    // Item 1 is Options. It opens as an overlay, so the menu stays alive underneath and has to
    // ignore events by its own check.
    QVERIFY(m.tap(p->cogPopup()->itemAt(1)->bg));
    QVERIFY(log.has(QStringLiteral("config pressed")));
    QCOMPARE(m.scenes.overlayName(), QStringLiteral("optionsPage"));
    QVERIFY(m.options);
    QCOMPARE(m.options->createParams.value(QStringLiteral("page")).toInt(), PAGE_CAR);
    QVERIFY(p->overlayVisible());

    // On an uncovered menu the first of these would change the waiting line and the second would
    // hand over.
    m.send(hubtest::netHeader(QStringLiteral("nosharedmemory")));
    m.send(hubtest::updateMessage());
    QCOMPARE(m.nextPageCalls, 0);
    QCOMPARE(p->waitingText()->text(), kWaitingTelemetry);

    m.scenes.hideOverlay();
    QVERIFY(!p->overlayVisible());
    // With the overlay gone the first update hands over, and the second must not do so again.
    m.send(hubtest::updateMessage(2));
    m.send(hubtest::updateMessage(3));
    QCOMPARE(m.nextPageCalls, 1);
}

void TestMainmenuPage::backgroundTapsReachTheShellOnlyInTheSimulator_data()
{
    QTest::addColumn<bool>("simulator");
    QTest::newRow("device") << false;
    QTest::newRow("simulator") << true;
}

void TestMainmenuPage::backgroundTapsReachTheShellOnlyInTheSimulator()
{
    QFETCH(bool, simulator);
    MenuRig m;
    // Set before show(), like the next two steps, which keep the notices and the help from
    // covering the background.
    m.shell.simulator = simulator;
    m.acknowledgeNotices();
    m.config->setToggle(QStringLiteral("hideGettingStarted"), true);
    m.show();
    // A point clear of the buttons, so the tap falls on the background. On a device nothing may be
    // passed to the shell; in the simulator one "ended" arrives.
    m.tapAt(m.at(-300, -250));
    QCOMPARE(m.runtimeTouches, simulator ? QStringList{"ended"} : QStringList{});
}

void TestMainmenuPage::winPhoneHasNoCogAndNoField()
{
    ShownMenu m(QStringLiteral("WinPhone"));
    // The filter entry is reached through the cog, so a platform without a cog gets no text field
    // either, and the rig must not even have been asked to make one.
    QVERIFY(!m.page->cog());
    QVERIFY(!m.page->entryField());
    QCOMPARE(m.fields.made, 0);
}

void TestMainmenuPage::everyImageHasAPainter()
{
    ShownMenu m;
    QStringList names;
    const QList<QGraphicsItem*> items = m.page->view()->childItems();
    // A std::function because the lambda calls itself, which a variable declared with auto could
    // not do inside its own initialiser.
    std::function<void(QGraphicsItem*)> walk = [&](QGraphicsItem* item) {
        if (auto* img = dynamic_cast<plat::Image*>(item))
            names << img->name();
        for (QGraphicsItem* c : item->childItems())
            walk(c);
    };
    walk(m.page->view());
    // Added by name, so they are checked whether or not the walk came across them.
    names << "duk_litehud.png" << "duk_racepage.png";
    names.removeDuplicates();
    // Keeps the loop below from passing on a walk that found little or nothing.
    QVERIFY(names.contains("mainmenu.png") && names.contains("pc_console.png") && names.contains("cog.png"));
    for (const QString& n : names)
        QVERIFY2(m.assets.hasPainter(n), qPrintable(n));
}

// Each block builds a menu of its own, so settings and open windows do not carry over. The
// pictures are written out for viewing, while the checks look at colours inside the rectangle of
// an item and use loose limits, so that small differences in drawing do not fail them.
void TestMainmenuPage::renders()
{
    {
        // Waiting for the transmitter, the address known.
        ShownMenu m(QStringLiteral("Android"), {{QStringLiteral("hideGettingStarted"), true}});
        m.page->addressText()->setText(QStringLiteral("Device IP: 192.168.1.20"));
        const RenderShot waiting = m.writePng(QStringLiteral("mainmenu_waiting_transmitter"));
        QVERIFY(!waiting.image.isNull());
        // The chosen mode (Shared Memory, the default) lit green, the other grey; the logo,
        // the address and the waiting line drawn; no help window over them.
        const QColor lit(60, 200, 60);
        // The share of lit green must be above a tenth for the chosen button and below a hundredth
        // for the other.
        QVERIFY(waiting.share(m.page->pcButton()->sceneBoundingRect(), lit, 70) > 0.1);
        QVERIFY(waiting.share(m.page->consoleButton()->sceneBoundingRect(), lit, 70) < 0.01);
        QVERIFY(waiting.spread(m.page->logo()->sceneBoundingRect()) > 150);
        QVERIFY(waiting.share(m.page->addressText()->sceneBoundingRect(), lit, 80) > 0.05);
        QVERIFY(waiting.share(m.page->waitingText()->sceneBoundingRect(), lit, 80) > 0.05);
        // The companion answers, the game is not running.
        m.send(hubtest::netHeader(QStringLiteral("nosharedmemory")));
        m.writePng(QStringLiteral("mainmenu_waiting_game"));
        // The IP filter entry with a rejected text.
        m.page->attemptManualIP();
        // The last character is the letter o and not a zero, so the text is refused and the entry
        // stays open for the picture.
        static_cast<plat::FakeTextField*>(m.page->entryField())->type(QStringLiteral("192.168.1.2o"));
        m.page->acceptManualIP(true);
        m.writePng(QStringLiteral("mainmenu_ipfilter_rejected"));
        // Blank text is accepted and closes the entry, which clears the way for the tap on the
        // cog.
        m.page->entryField()->setText(QString());
        m.page->acceptManualIP(true);
        m.tap(m.page->cog());
        const RenderShot cog = m.writePng(QStringLiteral("mainmenu_cog_popup"));
        for (int i = 1; i <= 2; ++i)
            QVERIFY(cog.spread(m.page->cogPopup()->itemAt(i)->text->sceneBoundingRect()) > 120);
    }
    {
        // Direct Mode chosen, no network.
        MenuRig m(QStringLiteral("Android"), {{QStringLiteral("consoleMode"), true}, {QStringLiteral("hideGettingStarted"), true}, {QStringLiteral("deviceGroup"), 2}});
        m.acknowledgeNotices();
        m.details = NetworkDetails{QStringLiteral("0.0.0.0"), {}};
        m.show();
        m.writePng(QStringLiteral("mainmenu_wifi_offline"));
    }
    {
        // First run: the help over the first notice; then the notice alone.
        MenuRig m;
        m.show();
        const RenderShot help = m.writePng(QStringLiteral("mainmenu_first_run_help"));
        // The help window over the menu: its header yellow, its tick drawn.
        QVERIFY(help.share(m.menu()->helpHeader()->sceneBoundingRect(), QColor(250, 240, 51), 40) > 0.05);
        QVERIFY(help.share(m.menu()->helpTick()->sceneBoundingRect(), QColor(40, 200, 80), 80) > 0.2);

        // Four taps lead through pages 1 to 4 and close the help, which uncovers the notice. After
        // the second one, at i == 1, page 3 is showing.
        for (int i = 0; i < 4; ++i) {
            m.tap(m.menu()->helpTick());
            m.time.advance(600);
            if (i == 1)
                m.writePng(QStringLiteral("mainmenu_help_page3"));
        }
        // This marks the first notice as read, so the picture shows the second one.
        m.tap(m.menu()->notification()->tick());
        const RenderShot notice = m.writePng(QStringLiteral("mainmenu_notice"));
        QVERIFY(notice.share(m.menu()->notification()->tick()->sceneBoundingRect(), QColor(40, 200, 80), 80) > 0.2);
        QVERIFY(notice.share(m.menu()->notification()->header()->sceneBoundingRect(), QColor(250, 240, 51), 40) > 0.05);
    }
}

QTEST_MAIN(TestMainmenuPage)
#include "test_mainmenuPage.moc"
