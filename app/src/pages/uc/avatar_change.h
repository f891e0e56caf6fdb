#pragma once

#include <QString>
#include <functional>

class QWidget;

// Asks the user for one image file and gives its path, or an empty text when none was chosen.
// The system's file chooser unless one is registered (tests register their own).
struct ImageChooser {
    std::function<QString(QWidget *parent)> choose;
};

// The avatar change: the user picks an image, crops it, and the crop becomes the new avatar.
// Choosing no image changes nothing.
void startAvatarChange(QWidget *from);
