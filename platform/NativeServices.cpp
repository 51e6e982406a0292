/*
 * Carries out desktop actions through Qt: message boxes, opening addresses and files, the
 * clipboard, sleep blocking, window state, mail and screenshots. The classes do not depend on each
 * other, and a refusal or failure comes back as a return value. Addresses and files are checked
 * before they reach QDesktopServices. A mail runs from compose through mailtoUrl and, for markup,
 * htmlToPlainText to the opener function; a picture for the pictures folder gets its name in
 * saveToPictures and is rendered and written by saveTo.
 */
#include "NativeServices.h"

#include "platform/Stage.h"
#if defined(KESTROVA_SCREENSAVER_DBUS)
#include "platform/ScreenSaverInhibitor.h"
#endif
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace plat {

// Returns as soon as the box is up; the answer arrives later through done, as the index of the
// button in the given order, or -1 when the box ends without a click. An empty button list gives a
// single OK with index 0.
void MessageBoxAlerts::show(const QString& title, const QString& text, const QStringList& buttons,
                            std::function<void(int)> done)
{
    auto* box = new QMessageBox(parent_.data());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(text);
    const QStringList labels = buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons;
    QList<QAbstractButton*> made;
    for (const QString& label : labels)
        made << box->addButton(label, QMessageBox::ActionRole); // one role keeps the given order
    // A click raises both buttonClicked and finished. The flag, shared by the two handlers, lets
    // only the first of them call done, and it is set before the call so that nothing done starts
    // can bring a second answer.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(box, &QMessageBox::buttonClicked, box, [made, done, answered](QAbstractButton* b) {
        if (*answered)
            return;
        *answered = true;
        if (done)
            done(int(made.indexOf(b)));
    });
    QObject::connect(box, &QDialog::finished, box, [done, answered](int) {
        if (*answered)
            return;
        *answered = true;
        if (done)
            done(-1);
    });
    box->setWindowModality(parent_ ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
}

bool DesktopUrlOpener::openUrl(const QString& url)
{
    if (!isWebUrl(url)) {
        log(QStringLiteral("not a web address, not opened: ") + printable(url.toUtf8(), 100));
        return false;
    }
    return QDesktopServices::openUrl(QUrl(url.trimmed(), QUrl::StrictMode));
}

bool DesktopFileOpener::isInside(const QString& path, const QStringList& dirs)
{
    const QFileInfo file(path);
    if (!file.exists() || !file.isFile())
        return false;
    // Links and ".." are resolved on both sides, so a link in an allowed folder that points
    // elsewhere does not pass.
    const QString canonical = file.canonicalFilePath();
    for (const QString& d : dirs) {
        const QString dir = QFileInfo(d).canonicalFilePath();
        // A missing folder resolves to an empty string; unchecked, it would become "/" and match
        // every absolute Unix path. The added slash keeps /data/app2/x from counting as inside
        // /data/app.
        if (!dir.isEmpty() && canonical.startsWith(dir + QLatin1Char('/')))
            return true;
    }
    return false;
}

bool DesktopFileOpener::openFile(const QString& path)
{
    if (!isInside(path, allowed_)) {
        log(QStringLiteral("not a file of the app, not opened: ") + printable(path.toUtf8(), 200));
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath()));
}

bool QtClipboard::setText(const QString& text)
{
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb)
        return false;
    cb->setText(text);
    return cb->text() == text;
}

DesktopDeviceIdle::DesktopDeviceIdle() = default;

DesktopDeviceIdle::~DesktopDeviceIdle()
{
#if defined(Q_OS_WIN)
    // 0 means a block is in force, and ES_CONTINUOUS alone ends it. With -1 (never set) or 1
    // (allowed) there is nothing to undo.
    if (state_ == 0)
        SetThreadExecutionState(ES_CONTINUOUS);
#endif
}

void DesktopDeviceIdle::setIdleTimerEnabled(bool enabled)
{
    // state_ starts at -1, which equals neither 0 nor 1, so the first call takes effect whichever
    // value it brings; repeats do nothing.
    if (state_ == int(enabled))
        return;
    state_ = int(enabled);
    log(enabled ? QStringLiteral("device sleep allowed") : QStringLiteral("device sleep blocked"));
#if defined(Q_OS_WIN)
    // Held by the calling thread, the UI thread, until cleared.
    SetThreadExecutionState(enabled ? ES_CONTINUOUS : ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
#elif defined(KESTROVA_SCREENSAVER_DBUS)
    if (!inhibitor_ && !enabled)
        inhibitor_ = std::make_unique<ScreenSaverInhibitor>(QDBusConnection::sessionBus(), QCoreApplication::applicationName(),
                                                            QStringLiteral("Live telemetry on the dashboard"));
    if (inhibitor_)
        inhibitor_->setInhibited(!enabled);
#endif
}

void StageWindow::setFullScreen(bool fullScreen) { stage_.setFullScreen(fullScreen); }

bool StageWindow::isFullScreen() const { return stage_.isFullScreen(); }

void StageWindow::setCursorVisible(bool visible)
{
    QWidget* vp = stage_.view()->viewport();
    if (visible)
        vp->unsetCursor();
    else
        vp->setCursor(Qt::BlankCursor);
}

void StageWindow::quit() { QCoreApplication::exit(0); }

DesktopMailer::DesktopMailer(const Paths& paths, std::function<bool(const QString&)> openMailto)
    : paths_(paths), open_(std::move(openMailto))
{
    if (!open_)
        open_ = [](const QString& url) { return QDesktopServices::openUrl(QUrl(url)); };
}

// The order of steps matters: breaks become newlines before tags go, links are rewritten while
// their tags still exist, and entities are decoded after tag removal so that an escaped bracket is
// not taken for markup.
QString DesktopMailer::htmlToPlainText(const QString& html)
{
    QString t = html;
    // Line breaks of the text itself are kept: the bodies mix plain lines and markup.
    static const QRegularExpression br(QStringLiteral("<br\\s*/?>|</p\\s*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression link(QStringLiteral("<a\\s[^>]*href\\s*=\\s*\"([^\"]*)\"[^>]*>(.*?)</a\\s*>"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    t.replace(br, QStringLiteral("\n"));
    QString out;
    qsizetype pos = 0;
    for (auto it = link.globalMatch(t); it.hasNext();) {
        const auto m = it.next();
        out += t.mid(pos, m.capturedStart() - pos);
        const QString href = m.captured(1), text = m.captured(2);
        // A link reading "here" to X becomes "here (X)"; when the address equals the text, with or
        // without mailto:, the text stands alone.
        out += href == text || href == QStringLiteral("mailto:") + text ? text : text + QStringLiteral(" (") + href + QLatin1Char(')');
        pos = m.capturedEnd();
    }
    out += t.mid(pos);
    out.remove(tag);
    out.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    out.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    // The ampersand goes last: "&amp;lt;" must end as "&lt;", not as a bracket.
    out.replace(QStringLiteral("&nbsp;"), QStringLiteral(" ")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return out;
}

QString DesktopMailer::mailtoUrl(const MailRequest& mail)
{
    QStringList to;
    for (const QString& a : mail.to)
        if (!a.trimmed().isEmpty())
            to << QString::fromUtf8(QUrl::toPercentEncoding(a.trimmed(), "@"));
    QString body = mail.bodyIsHtml ? htmlToPlainText(mail.body) : mail.body;
    // Existing CRLF pairs are first reduced to LF; otherwise they would turn into CR CR LF.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return QStringLiteral("mailto:") + to.join(QLatin1Char(',')) + QStringLiteral("?subject=") +
           QString::fromUtf8(QUrl::toPercentEncoding(mail.subject)) + QStringLiteral("&body=") +
           QString::fromUtf8(QUrl::toPercentEncoding(body));
}

// An attachment that is missing or cannot be copied is only logged; the mail opens all the same,
// and the result speaks for the opener alone.
bool DesktopMailer::compose(const MailRequest& mail)
{
    if (!mail.attachmentPath.isEmpty()) {
        const QFileInfo src(mail.attachmentPath);
        const QString dest = paths_.cachesFile(src.fileName());
        if (!src.isFile()) {
            log(QStringLiteral("mail: attachment not found: ") + printable(mail.attachmentPath.toUtf8()));
        } else if (QFileInfo(dest) != src) {
            // QFile::copy does not overwrite, so an older copy goes first. The check above spares
            // an attachment already in the caches folder, which would otherwise be deleted here.
            QFile::remove(dest);
            if (QFile::copy(src.absoluteFilePath(), dest))
                log(QStringLiteral("mail: attachment saved to ") + dest);
            else
                log(QStringLiteral("mail: could not save the attachment to ") + dest);
        }
    }
    return open_(mailtoUrl(mail));
}

bool DesktopStoreRating::showRating(const RatingRequest&)
{
    log(QStringLiteral("rating: no app store on this platform"));
    return false;
}

StageCapture::StageCapture(QGraphicsView* view, QString picturesDir) : view_(view), picturesDir_(std::move(picturesDir))
{
}

bool StageCapture::saveTo(const QString& path)
{
    if (!view_)
        return false;
    QWidget* vp = view_->viewport();
    const qreal dpr = vp->devicePixelRatioF();
    // Sized in device pixels: a 960x640 viewport at ratio 1.5 gives 1440x960. Setting the ratio on
    // the image then lets the painter work in viewport units.
    QImage image(vp->size() * dpr, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        view_->render(&p, QRectF(QPointF(0, 0), QSizeF(vp->size())), vp->rect());
    }
    QFile::remove(path);
    const bool ok = image.save(path, nullptr, 95);
    if (!ok)
        log(QStringLiteral("capture: could not write ") + path);
    return ok;
}

QString StageCapture::saveToPictures(const QString& baseName)
{
    // The time has whole seconds, so two captures with the same base name within one second share
    // a path, and the later replaces the earlier.
    const QString name = baseName + QLatin1Char('_') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) +
                         QStringLiteral(".png");
    const QString path = QDir(picturesDir_).filePath(name);
    return saveTo(path) ? path : QString();
}

} // namespace plat
