#pragma once

class QLayout;

// Takes every item out of a layout and deletes its widget. The widgets leave at once (hidden and
// unparented, so no lookup finds them) and are deleted once control is back in the event loop: a
// redraw is often asked for by a button of the very row it replaces, still inside its handler.
void clearLayout(QLayout *layout);
