/*
 * Checks a modal prompt for one line of text, from opening it with a header, an optional sub
 * header and a default, to the single result it reports. Most tests use a fake native field that
 * can be typed into and submitted by code; the last one puts a real line edit over the stage.
 * Results are collected in a vector, so a missing or doubled answer shows in its size. The
 * platform name and the field factory have to be set on the shell before the dialog is built,
 * because its constructor makes the field.
 */
#include "controls/UIControl_GetString.h"

#include "WidgetTestKit.h"
#include "app/LogCapture.h"
#include "platform/TextFields.h"

#include <QCoreApplication>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <stdexcept>

namespace {

// One answer from the dialog: ok is true for the tick or the keyboard's submit and false for the
// cross, which comes with empty text.
struct Result {
    bool ok;
    QString text;
};

// The dialog on fake native fields, recording every result.
struct PromptBoard : WidgetTestKit {
    std::vector<Result> results;
    UIControl_GetString* dialog = nullptr;
    explicit PromptBoard(const QString& platformName = "Linux")
    {
        // Has to come before the dialog is made: its constructor looks at the platform to decide
        // whether to make a field.
        shell.platform = platformName;
        dialog = new UIControl_GetString(shell, layer);
    }
    UIControl_GetString::ResultCallback recorder()
    {
        return [this](bool ok, const QString& text) { results.push_back({ok, text}); };
    }
    // An argument left out reaches the dialog as an empty optional, which is how the tests ask for
    // no sub header or no default text.
    void open(std::optional<QString> sub = {}, std::optional<QString> def = {})
    {
        dialog->getString(recorder(), "IP Address Filter", sub, def);
    }
    // The cast holds as long as the kit's fake factory made the field. On "WinPhone" there is none
    // and this returns null.
    plat::FakeTextField* field() { return static_cast<plat::FakeTextField*>(dialog->field()); }
    bool tapTick() { return tap(160, -120); }
    bool tapCross() { return tap(240, -120); }
};

} // namespace

class TestGetString : public QObject {
    Q_OBJECT
private slots:
    void opens()
    {
        PromptBoard b;
        LogCapture log;
        QVERIFY(!b.dialog->isVisible());
        // The field is made once, with the dialog, and stays hidden until a prompt opens.
        QCOMPARE(b.fields.made, 1);
        QVERIFY(!b.field()->visible);
        b.open("Only telemetry from this address is read.", "192.168.1.20");
        QVERIFY(log.has("prompting for string entry"));
        QVERIFY(b.dialog->isVisible());
        QCOMPARE(b.dialog->header()->text(), QString("IP Address Filter"));
        QCOMPARE(b.dialog->subHeader()->text(), QString("Only telemetry from this address is read."));
        QCOMPARE(b.field()->text(), QString("192.168.1.20"));
        QVERIFY(b.field()->visible && b.field()->focused);
        // On the window's centre, 200 above the screen centre.
        QCOMPARE(b.field()->rect, QRectF(480 - 256, 320 - 200 - 24, 512, 48));
    }

    void opensWithoutSubHeaderOrDefault()
    {
        PromptBoard b;
        // Fills the sub header and the field first, so that anything left over from an earlier
        // prompt would show up in the next one.
        b.dialog->getString(b.recorder(), "Old header", QString("old"), QString("old"));
        QVERIFY(b.tapCross());
        b.open();
        QCOMPARE(b.dialog->subHeader()->text(), QString());
        QCOMPARE(b.field()->text(), QString());
    }

    void cancelAfterTypingGivesNothing()
    {
        PromptBoard b;
        LogCapture log;
        b.open({}, "10.0.0.1");
        b.field()->type("192.168.1.99");
        QVERIFY(b.tapCross());
        QCOMPARE(int(b.results.size()), 1);
        // The typed text is dropped on cancel, and so is the default; the callback gets an empty
        // string.
        QCOMPARE(b.results[0].ok, false);
        QCOMPARE(b.results[0].text, QString(""));
        QVERIFY(log.has("acceptStringEntry, bOk = false, kbTextBox.text = "));
        QVERIFY(!b.dialog->isVisible() && !b.field()->visible && !b.field()->focused);
        QVERIFY(!b.tapCross()); // closed: the touch is the page's again
        QCOMPARE(int(b.results.size()), 1);
    }

    void tickAcceptsTheText()
    {
        PromptBoard b;
        LogCapture log;
        b.open();
        b.field()->type("192.168.1.20");
        QVERIFY(b.began(160, -120));
        QVERIFY(b.results.empty()); // only the release accepts
        QVERIFY(b.ended(160, -120));
        QCOMPARE(int(b.results.size()), 1);
        QCOMPARE(b.results[0].ok, true);
        QCOMPARE(b.results[0].text, QString("192.168.1.20"));
        QVERIFY(log.has("acceptStringEntry, bOk = true, kbTextBox.text = 192.168.1.20"));
        QVERIFY(!b.dialog->isVisible());
        b.field()->submit(); // closed: a second accept does nothing
        QCOMPARE(int(b.results.size()), 1);
    }

    void submittingFromTheKeyboardIsTheTick()
    {
        PromptBoard b;
        b.open({}, "10.0.0.7");
        b.field()->submit();
        // Return on the keyboard takes the same path as the tick, and an unedited default counts
        // as the answer.
        QCOMPARE(int(b.results.size()), 1);
        QCOMPARE(b.results[0].ok, true);
        QCOMPARE(b.results[0].text, QString("10.0.0.7"));
        QVERIFY(!b.dialog->isVisible());
    }

    void tapsOnTheDimmedScreenDoNothing()
    {
        PromptBoard b;
        b.open();
        // A far corner, the page centre, the field's place and a point just right of the cross.
        // The dialog takes these taps without acting on them, so the page behind gets nothing.
        for (const QPointF p : {QPointF(-400, 250), QPointF(0, 0), QPointF(0, -200), QPointF(300, -120)})
            QVERIFY(b.tap(p.x(), p.y()));
        QVERIFY(b.results.empty());
        QVERIFY(b.dialog->isVisible());
        QVERIFY(b.runtime.isEmpty());
    }

    void withoutACallbackNothingOpens()
    {
        PromptBoard b;
        LogCapture log;
        // Without a callback there would be nowhere to send the answer, so the dialog logs the
        // mistake and stays closed.
        b.dialog->getString({}, "Header");
        QVERIFY(log.has("You must supply a callback for the getstring result"));
        QVERIFY(!b.dialog->isVisible());
    }

    void notOfferedOnWinPhone()
    {
        PromptBoard b("WinPhone");
        LogCapture log;
        QCOMPARE(b.fields.made, 0);
        // No field is made here, so code that uses the field must first allow for null.
        QVERIFY(!b.dialog->field());
        b.open();
        QVERIFY(log.has("NOT SUPPORTED ON WINPHONE"));
        QVERIFY(!b.dialog->isVisible());
    }

    void callbackDeletingTheDialogIsSafe_data()
    {
        QTest::addColumn<bool>("fromKeyboard");
        QTest::newRow("tick") << false;
        QTest::newRow("keyboard") << true;
    }
    void callbackDeletingTheDialogIsSafe()
    {
        QFETCH(bool, fromKeyboard);
        PromptBoard b;
        QPointer<UIControl_GetString> dialog = b.dialog;
        int calls = 0;
        b.dialog->getString([&](bool, const QString&) {
            ++calls;
            // Deletes the dialog while it is still reporting. Afterwards b.dialog dangles, so the
            // checks go through the QPointer, and tapTick() uses nothing but coordinates.
            delete dialog.data();
        }, "Header");
        if (fromKeyboard)
            b.field()->submit();
        else
            QVERIFY(b.tapTick());
        QCOMPARE(calls, 1);
        QVERIFY(!dialog);
        QCoreApplication::processEvents(); // a field deleted from its own submit goes now
        QVERIFY(!b.tapTick());
    }

    void destroyStopsEverything()
    {
        PromptBoard b;
        b.open();
        b.dialog->destroy();
        // Once destroyed, an open prompt gives no answer whatsoever, not even a cancel, whether
        // from the keyboard or from the buttons.
        b.field()->submit();
        QVERIFY(!b.tapTick());
        QVERIFY(!b.tapCross());
        QVERIFY(b.results.empty());
        QVERIFY(!b.field()->visible);
    }

    void missingParentIsAProgrammingError()
    {
        WidgetTestKit k;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, UIControl_GetString(k.shell, nullptr));
    }

    // The native field over the stage: typed into and submitted with the Return key.
    void nativeFieldAcceptsOnReturn()
    {
        WidgetTestKit k;
        plat::WidgetTextFields native(k.stage.view());
        // Replaces the fake factory before the dialog is built. The factory is declared before the
        // dialog, so it outlives it and the dialog's field.
        k.shell.textFields = &native;
        k.stage.show();
        auto* caption = new plat::Text(k.assets, "Start menu", k.shell.FONT_TEXT, 40, k.layer);
        caption->setPosition(0, 120);
        UIControl_GetString dialog(k.shell, k.layer);
        std::vector<Result> results;
        dialog.getString([&](bool ok, const QString& t) { results.push_back({ok, t}); }, "Set IP Address Filter",
                         QString("Telemetry is read only from this address. Leave it empty to read from any."),
                         QString("192.168.1."));
        // The real field is a child widget of the view's viewport, not an item in the scene, so it
        // is looked up there.
        auto* edit = k.stage.view()->viewport()->findChild<QLineEdit*>();
        QVERIFY(edit);
        QVERIFY(edit->isVisibleTo(k.stage.view()));
        QCOMPARE(edit->text(), QString("192.168.1."));
        // Moves the cursor to the end without selecting. If the default text were selected, typing
        // "20" would replace it instead of completing the address.
        edit->end(false);
        QTest::keyClicks(edit, "20");
        const QImage shot = k.stage.view()->grab().toImage();
        // An empty result is accepted when no output folder is set in the environment; with one
        // set, the picture has to be written.
        QVERIFY(!plat::writeTestPng(shot, "widget_getstring").isEmpty() || qEnvironmentVariableIsEmpty("KESTROVA_TEST_OUT"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(int(results.size()), 1);
        QCOMPARE(results[0].ok, true);
        QCOMPARE(results[0].text, QString("192.168.1.20"));
        QVERIFY(!edit->isVisibleTo(k.stage.view()));
    }
};

QTEST_MAIN(TestGetString)
#include "test_UIControl_GetString.moc"
