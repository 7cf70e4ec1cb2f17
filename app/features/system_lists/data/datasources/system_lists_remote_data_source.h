#pragma once

#include "features/system_lists/domain/entities/system_lists.h"

#include <QCoroTask>
#include <QString>

// The system lists on the server: reading all of them, and adding and
// removing school sections and transport sectors. Every failure is thrown as
// ServerException (with the server's message when it gave one).
class SystemListsRemoteDataSource {
public:
    virtual ~SystemListsRemoteDataSource() = default;

    // GET the five list routes at once and read them into the seven lists.
    // `quiet`: nothing is logged for these requests (start-up).
    virtual QCoro::Task<SystemLists> fetchAll(bool quiet) = 0;

    // POST "/api/sections" {"name", "grade_id", "capacity": 30}; any success
    // status counts and the answer is not read.
    virtual QCoro::Task<> addSection(QString name, qint64 gradeId) = 0;
    // POST "/api/transportation-sectors" {"name"}.
    virtual QCoro::Task<> addSector(QString name) = 0;
    // DELETE "/api/sections/<id>", "/api/transportation-sectors/<id>".
    virtual QCoro::Task<> deleteSection(qint64 id) = 0;
    virtual QCoro::Task<> deleteSector(qint64 id) = 0;
};
