#include "cvsMode.h"

cvsMode::cvsMode(QWidget* parent) : BufferedCanvas(parent) {}

cvsMode::~cvsMode() = default;

void cvsMode::DisplaySystemMode(double, double, double, double) {}

void cvsMode::setOMain(itrMain* main) {
    moMain = main;
}
