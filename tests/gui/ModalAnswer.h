#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace support {

// Answers the next modal message box with `button` as soon as it shows, and remembers what it
// said. Boxes run their own event loop, so the answer comes from a timer.
class ModalAnswer {
public:
    explicit ModalAnswer(QMessageBox::StandardButton button) : button_(button)
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { answer(); });
        poll_.start(5);
    }

    int count() const { return count_; }
    QString title() const { return title_; }
    QString text() const { return text_; }
    QMessageBox::Icon icon() const { return icon_; }
    QMessageBox::StandardButtons buttons() const { return buttons_; }
    QWidget* parent() const { return parent_; }

    // Answers every further box the same way, not only the next one.
    void keepAnswering() { once_ = false; }

private:
    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == answered_) return;
        answered_ = box;
        ++count_;
        title_ = box->windowTitle();
        text_ = box->text();
        icon_ = box->icon();
        buttons_ = box->standardButtons();
        parent_ = box->parentWidget();
        if (once_) poll_.stop();
        if (QAbstractButton* chosen = box->button(button_)) chosen->click();
    }

    QMessageBox::StandardButton button_;
    QTimer poll_;
    QPointer<QMessageBox> answered_;  // null again once that box is gone
    bool once_ = true;
    int count_ = 0;
    QString title_;
    QString text_;
    QMessageBox::Icon icon_ = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons_;
    QWidget* parent_ = nullptr;
};

}  // namespace support
