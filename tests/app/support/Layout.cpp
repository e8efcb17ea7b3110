// Checking a window against its layout; see Layout.h.
#include "support/Layout.h"

#include <gtest/gtest.h>

#include "ui/PushButton.h"
#include "ui/StaticText.h"
#include "ui/Window.h"

QString captionOf(QWidget& control) {
  if (auto* button = qobject_cast<ui::PushButton*>(&control)) return button->Caption();
  if (auto* text = qobject_cast<ui::StaticText*>(&control)) return text->Caption();
  return {};
}

void expectLayout(ui::Window& window, std::span<const ControlLayout> layout) {
  const QObjectList children = window.content()->children();
  ASSERT_EQ(children.size(), qsizetype(layout.size()));
  for (size_t i = 0; i < layout.size(); ++i) {
    const ControlLayout& expected = layout[i];
    SCOPED_TRACE(expected.name);
    auto& control = window.control<QWidget>(expected.name);
    EXPECT_EQ(children.at(qsizetype(i)), &control);
    EXPECT_EQ(control.geometry(), expected.geometry);
    EXPECT_EQ(control.toolTip(), QString(expected.help));
    if (expected.textSize != 0) {
      EXPECT_EQ(control.font().pixelSize(), expected.textSize);
    }
    if (expected.caption != nullptr) {
      EXPECT_EQ(captionOf(control), QString(expected.caption));
    }
  }
}
