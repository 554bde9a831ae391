// Compiled once for every test unit: the window set, GoogleTest and the SQL and
// process headers the fixtures use.
#pragma once

#include "widgets.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>
