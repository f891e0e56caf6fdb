/*
 * Builds an empty widget; the parent is its one input.
 */
#include "pages/unknown.h"

UnknownRoutePage::UnknownRoutePage(QWidget *parent) : QWidget(parent) {}
