/*
 * Checks the desktop versions of the services the app uses: alerts, clipboard, opening files,
 * mail, stage capture, text fields and the cursor. Alerts, text fields and the cursor are driven
 * through real Qt widgets, while mail goes to a callback instead of a mail program. File tests
 * work in temporary folders that vanish with the test. The capture test leaves its images in an
 * output folder.
 */
#include "platform/Display.h"
#include "platform/NativeServices.h"
#include "platform/Stage.h"
#include "platform/TextFields.h"
#include "platform/core/Fakes.h"
#include "platform/core/Paths.h"
#include "platform/core/Time.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

QMessageBox* openMessageBox()
{
    // Hidden boxes are passed over, so one that has been answered but not yet deleted is not
    // mistaken for the next. Gives null when none is open.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// A failing QVERIFY returns from this helper, not from the test that called it. The file is closed
// when f goes out of scope, so its bytes can be read as soon as the helper returns.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString outDir()
{
    // The environment variable chooses where the images go; without it they land in the temporary
    // folder. The folder is created here because saving an image does not create it.
    const QString dir = qEnvironmentVariable("KESTROVA_TEST_OUT", QDir::tempPath());
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class TestServices : public QObject {
    Q_OBJECT
private slots:
    void alertAnsweredThroughTheFake()
    {
        plat::FakeAlerts alerts;
        plat::Alerts& service = alerts;
        QString chosen;
        const QStringList buttons{"Yes", "No", "Ask Me Later"};
        // The callback receives an index into the buttons passed in, so answer(2) yields "Ask Me
        // Later".
        service.show("Rate this App", "Would you like to rate this app?", buttons,
                     [&](int i) { chosen = buttons.value(i); });
        QCOMPARE(alerts.shown.size(), size_t(1));
        QCOMPARE(alerts.shown[0].buttons, buttons);
        alerts.answer(2);
        QCOMPARE(chosen, QString("Ask Me Later"));
        // An answered alert is no longer listed as shown.
        QVERIFY(alerts.shown.empty());
    }

    void messageBoxAlertReturnsAtOnceAndReportsTheButton()
    {
        plat::MessageBoxAlerts alerts;
        // Neither a button index nor the -1 of a closed box, so an early callback would be
        // noticed.
        int pressed = -2;
        alerts.show("Network Error", "A Network Server could not be started!", {"NO", "YES"},
                    [&](int i) { pressed = i; });
        QCOMPARE(pressed, -2); // show() did not wait for an answer
        QMessageBox* box = openMessageBox();
        QVERIFY(box);
        QCOMPARE(box->buttons().size(), 2);
        // The button is looked up by its text, while the callback reports its place in the list
        // given to show(): "YES" is 1 in {"NO", "YES"}.
        QAbstractButton* yes = nullptr;
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QLatin1String("YES"))
                yes = b;
        QVERIFY(yes);
        yes->click();
        QCOMPARE(pressed, 1);

        alerts.show("Warning", "closed", {"OK"}, [&](int i) { pressed = i; });
        box = openMessageBox();
        QVERIFY(box);
        box->reject(); // closed without a button
        QCOMPARE(pressed, -1);
    }

    void clipboardCopyIsCheckedByReadingBack()
    {
        plat::QtClipboard clipboard;
        QVERIFY(clipboard.setText(QStringLiteral("Lap 1, 1:23.456 \u00B0")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Lap 1, 1:23.456 \u00B0"));
    }

    void fileOpenerOpensOnlyFilesOfTheApp_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("inside");
        QTest::newRow("an export") << "root/caches/lapchart.csv" << true;
        QTest::newRow("a folder") << "root/caches" << false;
        QTest::newRow("missing") << "root/caches/none.csv" << false;
        QTest::newRow("outside") << "elsewhere.exe" << false;
        // The path begins with the caches folder but leads two levels up and out, so comparing the
        // beginnings of the strings would wrongly accept it.
        QTest::newRow("dot-dot out") << "root/caches/../../elsewhere.exe" << false;
        // The link itself lies in the caches; its target decides.
        QTest::newRow("link pointing out") << "root/caches/link.csv" << false;
    }
    void fileOpenerOpensOnlyFilesOfTheApp()
    {
        QFETCH(QString, relative);
        QFETCH(bool, inside);
        QTemporaryDir tmp;
        plat::Paths paths(tmp.filePath("root"));
        // writeFile creates no folders, so this relies on Paths having made the caches folder
        // under root.
        writeFile(paths.cachesFile("lapchart.csv"), "a, b\r\n");
        writeFile(tmp.filePath("elsewhere.exe"), "x");
        QFile::link(tmp.filePath("elsewhere.exe"), paths.cachesFile("link.csv"));
        QCOMPARE(plat::DesktopFileOpener::isInside(tmp.filePath(relative), {paths.cachesDir()}), inside);
    }

    void mailtoCarriesSubjectAndPlainBody()
    {
        plat::MailRequest m;
        m.to = {""};
        m.subject = "Kestrova Timing Screenshot";
        m.body = "<html><body>Session:  Race &amp; more\r\nTrack:    X\r\n<br><br>"
                 "<a href=\"https://x.example\">Kestrova</a><br><a href=\"mailto:help@x.example\">help@x.example</a>"
                 "</body></html>";
        // Line breaks in the source are kept and each br adds a "\n", so "X\r\n" with two of them
        // becomes "X\r\n\n\n". A web link is written as its text with the address in brackets, a
        // mailto link as its text alone.
        QCOMPARE(plat::DesktopMailer::htmlToPlainText(m.body),
                 QString("Session:  Race & more\r\nTrack:    X\r\n\n\nKestrova (https://x.example)\nhelp@x.example"));
        // In the URL each line break becomes %0D%0A whatever its form: "\r\n\n\n" gives three of
        // them. The "&" in the body is written as %26, since a bare one would start another field.
        QCOMPARE(plat::DesktopMailer::mailtoUrl(m),
                 QString("mailto:?subject=Kestrova%20Timing%20Screenshot"
                         "&body=Session%3A%20%20Race%20%26%20more%0D%0ATrack%3A%20%20%20%20X%0D%0A%0D%0A%0D%0A"
                         "Kestrova%20%28https%3A%2F%2Fx.example%29%0D%0Ahelp%40x.example"));
    }

    void desktopMailerKeepsTheAttachmentInTheCaches()
    {
        QTemporaryDir tmp;
        plat::Paths paths(tmp.path());
        writeFile(paths.documentsFile("lap_chart.jpg"), "jpeg bytes");
        QStringList opened;
        plat::DesktopMailer mailer(paths, [&](const QString& url) {
            opened << url;
            return false; // no mail handler here
        });
        plat::MailRequest m;
        m.subject = "s";
        m.attachmentPath = paths.documentsFile("lap_chart.jpg");
        m.attachmentType = "image/jpg";
        // The opener's false comes back as the result of compose, but the copy has been made by
        // then.
        QVERIFY(!mailer.compose(m));
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0].startsWith("mailto:?subject=s"));
        QFile copy(paths.cachesFile("lap_chart.jpg"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("jpeg bytes"));
    }

    void captureRendersTheWholeStage()
    {
        plat::ManualTime time;
        // The stage is 960 x 640 units, so at this height a unit is one pixel and (1200 - 960) / 2
        // = 120 pixels remain on each side.
        plat::Stage stage(time, {1200, 640}); // margins left and right
        stage.show();
        auto* r = new plat::Rect(200, 100, stage.root());
        // The middle of the stage, which is also the middle of the image because the margins are
        // equal.
        r->setPos(480, 320);
        r->setFillColor(1, 0, 0);
        plat::StageCapture capture(stage.view(), QString());
        const QString png = outDir() + "/platform_capture.png";
        QVERIFY(capture.saveTo(png));
        const QImage img(png);
        // The image is measured in device pixels, so on a high-density screen it is larger than
        // the widget's own size.
        QCOMPARE(img.size(), stage.view()->viewport()->size() * stage.view()->viewport()->devicePixelRatioF());
        QCOMPARE(img.pixelColor(img.width() / 2, img.height() / 2), QColor(Qt::red));
        QVERIFY(capture.saveTo(outDir() + "/platform_capture.jpg"));
        // JPEG is lossy, so this checks that the file can be read back rather than comparing exact
        // colours.
        QVERIFY(!QImage(outDir() + "/platform_capture.jpg").isNull());
    }

    void textFieldSitsOverTheStageAndSubmits()
    {
        plat::ManualTime time;
        plat::Stage stage(time, {1920, 1280});
        stage.show();
        plat::WidgetTextFields fields(stage.view());
        auto field = fields.create(QRectF(255, 264, 450, 64), "Helvetica", 32, Qt::AlignHCenter);
        QStringList phases;
        field->onInput = [&](const QString& p) { phases << p; };
        auto* edit = stage.view()->viewport()->findChild<QLineEdit*>();
        QVERIFY(edit);
        // Position, size and font are all doubled: 255 becomes 510, and the 32 unit font 64
        // pixels.
        QCOMPARE(edit->geometry(), QRect(510, 528, 900, 128)); // two pixels a unit
        QCOMPARE(edit->font().pixelSize(), 64);
        field->setText("192.168.1.20");
        QCOMPARE(edit->text(), QString("192.168.1.20"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(field->text(), QString("192.168.1.2"));
        // Setting the text from code reported nothing: the one "editing" comes from Backspace and
        // "submitted" from Return.
        QCOMPARE(phases, (QStringList{"editing", "submitted"}));
        // The widget has to go together with its handle, at once, since no event loop runs before
        // the next check.
        field.reset();
        QVERIFY(!stage.view()->viewport()->findChild<QLineEdit*>());
    }

    void cursorHidesOverTheStage()
    {
        plat::ManualTime time;
        plat::Stage stage(time);
        plat::StageWindow window(stage);
        window.setCursorVisible(false);
        QCOMPARE(stage.view()->viewport()->cursor().shape(), Qt::BlankCursor);
        window.setCursorVisible(true);
        // Any visible shape will do; which one comes back is left open.
        QVERIFY(stage.view()->viewport()->cursor().shape() != Qt::BlankCursor);
    }
};

QTEST_MAIN(TestServices)
#include "test_services.moc"
