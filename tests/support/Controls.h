#pragma once
// Finding a window's controls as screen readers and the end-to-end tests
// find them: by their object names (lblDSKt_3, cmdOPEN). The windows keep
// their controls to themselves; a test reads and presses them by name.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "platform/Controls.h"

namespace mivola::test {

template <class T = QWidget>
T* control(const QObject& window, const QString& name) {
    T* found = window.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << "no control " << name.toStdString() << " in " << window.objectName().toStdString();
    return found;
}

// A control of a control array: lblDSKt(3) is "lblDSKt_3".
template <class T = QWidget>
T* control(const QObject& window, const char* name, int index) {
    return control<T>(window, platform::controlName(name, index));
}

inline platform::Label* label(const QObject& w, const char* name) { return control<platform::Label>(w, QLatin1String(name)); }
inline platform::Label* label(const QObject& w, const char* name, int i) { return control<platform::Label>(w, name, i); }
inline platform::ImageBox* image(const QObject& w, const char* name) { return control<platform::ImageBox>(w, QLatin1String(name)); }
inline platform::ImageBox* image(const QObject& w, const char* name, int i) { return control<platform::ImageBox>(w, name, i); }
inline platform::PictureButton* pictureButton(const QObject& w, const char* name, int i) {
    return control<platform::PictureButton>(w, name, i);
}
inline QPushButton* button(const QObject& w, const char* name) { return control<QPushButton>(w, QLatin1String(name)); }
inline QPushButton* button(const QObject& w, const char* name, int i) { return control<QPushButton>(w, name, i); }
inline QTimer* timer(const QObject& w, const char* name) { return control<QTimer>(w, QLatin1String(name)); }
inline QAction* action(const QObject& w, const char* name) { return control<QAction>(w, QLatin1String(name)); }

}  // namespace mivola::test
