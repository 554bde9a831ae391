// Compiled once for every unit of the window libraries: the Core set and the Gui and Widgets
// headers most of them include.
#pragma once

#include "core.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
