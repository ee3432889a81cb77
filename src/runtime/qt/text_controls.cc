// The controls that show or take a text: prompts, entries, display-only texts and text views.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

#include "platform/fixed_text.h"
#include "runtime/qt/control_widget.h"

namespace tavo::rt::qt {

namespace {

// The most characters an entry widens to for the value it opens with.
constexpr int kWidestOpening = 60;

class PromptControl : public ControlWidget {
 public:
  PromptControl(const ControlContext& context, int index, QWidget* parent)
      : ControlWidget(context, index) {
    adopt(new QLabel(qs(def_.text), parent));
  }

 protected:
  void showOwn(const ControlView& view, const ControlView& was, bool first) override {
    if (first || view.text != was.text) static_cast<QLabel*>(widget_)->setText(qs(view.text));
  }
};

class EntryControl : public ControlWidget {
 public:
  EntryControl(const ControlContext& context, int index, QWidget* parent)
      : ControlWidget(context, index), edit_(new QLineEdit(parent)) {
    if (def_.width > 0) edit_->setMaxLength(def_.width);
    if (def_.date) {
      edit_->setFixedWidth(edit_->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) +
                           kEntryPadding);
      edit_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else if (def_.width <= 12) {
      edit_->setFixedWidth(pixelsOfChars(std::max(def_.width, 2) + 1) + kEntryPadding);
      edit_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else {
      edit_->setMinimumWidth(pixelsOfChars(std::max(12, def_.shown)) + kEntryPadding);
      edit_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    adopt(edit_);
  }

  void connectUser() override {
    QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this](const QString& text) {
      edited_ = true;
      unlessRefused(context_.core->userType(index_, text.toStdString()));
    });
    // Enter accepts the entry even unchanged (the tree's search box searches again); leaving it
    // accepts it only when it was typed into.
    // In a window with a default button, Enter in an entry typed into only leaves it, so that
    // what leaving it does (a lookup, a check) comes first; Enter once more presses the button.
    QObject::connect(edit_, &QLineEdit::returnPressed, edit_, [this] {
      bool toButton = context_.enterPressesButton && context_.enterPressesButton();
      if (edited_ || !toButton) {
        context_.core->userAccept(index_);
        if (toButton && context_.enterTaken) context_.enterTaken();
      }
      edited_ = false;
    });
    QObject::connect(edit_, &QLineEdit::editingFinished, edit_, [this] {
      if (!edited_) return;
      edited_ = false;
      context_.core->userAccept(index_);
    });
  }

 protected:
  void showOwn(const ControlView& view, const ControlView& was, bool first) override {
    QString value = qs(rtrim(view.value));
    if ((first || view.value != was.value) && edit_->text() != value) {
      edit_->setText(value);
      edit_->setCursorPosition(0);  // a value longer than the box shows from its start
    }
    // A long entry opens wide enough for the value it opens with (a folder, a model's path), up
    // to a path's width; what is typed later scrolls.
    if (first && def_.width > 12 && !def_.date) {
      int whole = edit_->fontMetrics().horizontalAdvance(value) + kEntryPadding;
      int widest = pixelsOfChars(kWidestOpening) + kEntryPadding;
      edit_->setMinimumWidth(std::max(edit_->minimumWidth(), std::min(whole, widest)));
    }
  }

 private:
  QLineEdit* edit_;
  bool edited_ = false;  // typed into and not left yet
};

class TextControl : public ControlWidget {
 public:
  TextControl(const ControlContext& context, int index, QWidget* parent)
      : ControlWidget(context, index) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(pixelsOfChars(std::min(std::max(def_.width, 4), 40)));
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    adopt(label);
  }

 protected:
  void showOwn(const ControlView& view, const ControlView& was, bool first) override {
    if (first || view.value != was.value) {
      static_cast<QLabel*>(widget_)->setText(qs(rtrim(view.value)));
    }
  }
};

// A text of several lines the user reads and may select, scrolling when it is long.
class TextViewControl : public ControlWidget {
 public:
  TextViewControl(const ControlContext& context, int index, QWidget* parent)
      : ControlWidget(context, index), view_(new QPlainTextEdit(parent)) {
    view_->setReadOnly(true);
    // Lines wrap at the view's width: a help text reads down, never across.
    view_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setMinimumSize(pixelsOfChars(40), view_->fontMetrics().height() * 8);
    view_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    adopt(view_);
  }

 protected:
  void showOwn(const ControlView& view, const ControlView& was, bool first) override {
    if (first || view.value != was.value) view_->setPlainText(qs(rtrim(view.value)));
  }

 private:
  QPlainTextEdit* view_;
};

}  // namespace

std::unique_ptr<ControlWidget> makeTextView(const ControlContext& context, int index,
                                            QWidget* parent) {
  return std::make_unique<TextViewControl>(context, index, parent);
}

std::unique_ptr<ControlWidget> makePrompt(const ControlContext& context, int index,
                                          QWidget* parent) {
  return std::make_unique<PromptControl>(context, index, parent);
}

std::unique_ptr<ControlWidget> makeEntry(const ControlContext& context, int index,
                                         QWidget* parent) {
  return std::make_unique<EntryControl>(context, index, parent);
}

std::unique_ptr<ControlWidget> makeText(const ControlContext& context, int index, QWidget* parent) {
  return std::make_unique<TextControl>(context, index, parent);
}

}  // namespace tavo::rt::qt
