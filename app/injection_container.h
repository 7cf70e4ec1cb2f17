#pragma once

#include <QCoroTask>

// Fills the service registry: the preference store first (obtained once),
// then every data source and repository as a lazy singleton.
QCoro::Task<> initDependencies();
