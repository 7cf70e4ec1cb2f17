#pragma once

#include "core/network/json.h"

#include <QCoroTask>
#include <QString>

// Adding and removing school sections and transport sectors on the server.
// Any success status counts; answers are not read. Every failure is thrown
// as ServerException.
class SystemListsRemoteDataSource {
public:
    virtual ~SystemListsRemoteDataSource() = default;

    // POST "/api/sections" {"name", "grade_id", "capacity": 30}.
    virtual QCoro::Task<> addSection(QString name, Json gradeId) = 0;
    // POST "/api/transportation-sectors" {"name"}.
    virtual QCoro::Task<> addSector(QString name) = 0;
    // DELETE "/api/sections/<id>", "/api/transportation-sectors/<id>".
    virtual QCoro::Task<> deleteSection(qint64 id) = 0;
    virtual QCoro::Task<> deleteSector(qint64 id) = 0;
};
