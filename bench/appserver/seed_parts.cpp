// Seeds the benchmarks' catalogue of 200,000 parts into a database given by its address, for
// the figures that are read on PostgreSQL as well: an empty database is filled, one that
// already holds the schema is left as it is.
//
//   bench_seedparts postgresql://user@host/dbname?host=SOCKET-FOLDER

#include "partsdb.h"

#include "appserver/store/database.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_seedparts DATABASE-URL\n");
        return 2;
    }
    auto db = Store::Database::open(QString::fromLocal8Bit(argv[1]), BenchParts::kParts);
    if (!db) {
        std::fprintf(stderr, "%s\n", qPrintable(db.error().message));
        return 1;
    }
    return 0;
}
