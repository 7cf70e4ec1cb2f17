/*
 * Defines the vestra.bloc category under which uncaught Bloc handler failures are logged.
 */
#include "core/bloc/bloc.h"

Q_LOGGING_CATEGORY(lcBloc, "vestra.bloc")
