#pragma once

#include <QObject>

// Deletes a QObject once control is back in the event loop, so one that is still delivering its
// own signal is not freed under its feet.
struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};
