/*
 * Lays a QLineEdit over a graphics view's viewport and reports what the user does in it as phase
 * strings through onInput. The edit's own signals and an event filter both end in emitPhase. The
 * same filter watches the viewport for resizes and has place() recompute geometry and font from
 * the view's transform. View and edit are held by QPointer because the viewport owns the edit as
 * its parent and may delete it while the field lives on.
 */
#include "TextFields.h"

#include <QEvent>
#include <QGraphicsView>
#include <QLineEdit>
#include <QTimer>

namespace plat {

namespace {

class LineEditField final : public QObject, public TextField {
public:
    LineEditField(QGraphicsView* view, const QRectF& rect, const QString& family, double size, Qt::Alignment align)
        : view_(view), rect_(rect), family_(family), size_(size)
    {
        edit_ = new QLineEdit(view->viewport());
        edit_->setAlignment(align | Qt::AlignVCenter);
        QPalette pal = edit_->palette();
        pal.setColor(QPalette::Text, Qt::black);
        pal.setColor(QPalette::Base, Qt::white);
        edit_->setPalette(pal);
        // textEdited fires for the user's changes only, so a setText from the app raises no
        // "editing".
        QObject::connect(edit_, &QLineEdit::textEdited, this, [this] { emitPhase("editing"); });
        QObject::connect(edit_, &QLineEdit::returnPressed, this, [this] { emitPhase("submitted"); });
        edit_->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        place();
        edit_->show();
    }
    ~LineEditField() override
    {
        if (edit_) {
            // Focus has to be read before the delete; handing it to the view afterwards keeps keys
            // from going nowhere.
            const bool hadFocus = edit_->hasFocus();
            edit_->removeEventFilter(this); // no "ended" from a field being removed
            delete edit_.data();
            if (hadFocus && view_)
                view_->setFocus();
        }
    }

    void setText(const QString& t) override
    {
        if (edit_)
            edit_->setText(t);
    }
    QString text() const override { return edit_ ? edit_->text() : QString(); }
    void setPlaceholder(const QString& t) override
    {
        if (edit_)
            edit_->setPlaceholderText(t);
    }
    void setVisible(bool v) override
    {
        if (!edit_)
            return;
        // Focus moves to the view before the edit is hidden, since Qt would otherwise pass it
        // along the focus chain to some other widget.
        if (!v && edit_->hasFocus())
            setKeyboardFocus(false);
        edit_->setVisible(v);
    }
    bool isVisible() const override { return edit_ && edit_->isVisible(); }
    void setKeyboardFocus(bool f) override
    {
        if (!edit_)
            return;
        if (f) {
            edit_->setFocus(Qt::OtherFocusReason);
        } else if (edit_->hasFocus()) {
            edit_->clearFocus();
            if (view_)
                view_->setFocus(); // keys reach the app's handler again
        }
    }
    bool hasKeyboardFocus() const override { return edit_ && edit_->hasFocus(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (edit_ && watched == edit_.data()) {
            if (event->type() == QEvent::FocusIn)
                emitPhase("began");
            else if (event->type() == QEvent::FocusOut)
                emitPhase("ended");
        } else if (view_ && watched == view_->viewport() && event->type() == QEvent::Resize) {
            // The stage rescales in its own resize handling, which runs after this filter.
            QTimer::singleShot(0, this, [this] { place(); });
        }
        // The filter only observes: false lets each event go on to its receiver.
        return false;
    }

private:
    void emitPhase(const char* phase)
    {
        if (onInput) {
            const auto fn = onInput; // the handler may delete the field
            fn(QString::fromLatin1(phase));
        }
    }
    void place()
    {
        if (!edit_ || !view_)
            return;
        edit_->setGeometry(view_->viewportTransform().mapRect(rect_).toRect());
        QFont font(family_);
        const double scale = view_->transform().m22();
        // A size of 20 at a vertical scale of 1.5 gives 30 pixels. A zero or negative scale counts
        // as 1, and the result is at least 1 because Qt rejects smaller pixel sizes.
        font.setPixelSize(qMax(1, qRound(size_ * (scale > 0 ? scale : 1.0))));
        edit_->setFont(font);
    }

    QPointer<QGraphicsView> view_;
    QPointer<QLineEdit> edit_;
    QRectF rect_;
    QString family_;
    double size_;
};

} // namespace

std::unique_ptr<TextField> WidgetTextFields::create(const QRectF& rect, const QString& fontFamily, double fontSize,
                                                    Qt::Alignment alignment)
{
    // Once the view is gone the caller gets a null pointer, not a field.
    if (!view_)
        return {};
    return std::make_unique<LineEditField>(view_.data(), rect, fontFamily, fontSize, alignment);
}

} // namespace plat
