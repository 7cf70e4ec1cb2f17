#include "injection_container.h"

#include "core/utils/data_changes.h"

#include "offline_session.h"

#include "core/database/database_helper.h"
#include "core/di/service_locator.h"
#include "core/network/dio_client.h"
#include "core/network/session_events.h"
#include "core/storage/keychain_secure_store.h"
#include "core/storage/preference_store.h"
#include "features/auth/data/datasources/auth_remote_data_source_impl.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/home/data/datasources/home_local_data_source_impl.h"
#include "features/home/data/datasources/home_remote_data_source_impl.h"
#include "features/home/data/repositories/home_repository_impl.h"
#include "features/settings/data/datasources/settings_remote_data_source_impl.h"
#include "features/system_lists/data/datasources/system_lists_remote_data_source_impl.h"
#include "features/settings/data/repositories/settings_repository_impl.h"
#include "features/system_lists/data/repositories/system_lists_repository_impl.h"
#include "features/stats/data/datasources/stats_local_data_source_impl.h"
#include "features/stats/data/datasources/stats_remote_data_source_impl.h"
#include "features/stats/data/repositories/stats_repository_impl.h"
#include "features/students/data/datasources/student_photo_remote_data_source_impl.h"
#include "features/students/data/datasources/students_local_data_source_impl.h"
#include "features/students/data/datasources/students_remote_data_source_impl.h"
#include "features/students/data/repositories/students_mirror.h"
#include "features/students/data/repositories/student_contacts_impl.h"
#include "features/students/data/repositories/students_repository_impl.h"
#include "features/installments/data/datasources/installments_local_data_source_impl.h"
#include "features/installments/data/datasources/installments_remote_data_source_impl.h"
#include "features/installments/data/repositories/installments_mirror.h"
#include "features/installments/data/repositories/installments_repository_impl.h"

QCoro::Task<> initDependencies()
{
    auto& registry = ServiceLocator::instance();

    // 1. The preference store, obtained once.
    registry.registerInstance<PreferenceStore>(co_await PreferenceStore::create());

    // 2. The process-wide cache database.
    registry.registerLazySingleton<DatabaseHelper>([] { return DatabaseHelper::instance(); });

    // The session token store (the OS keychain, or memory only).
    registry.registerLazySingleton<SecureStore>([] { return std::make_shared<KeychainSecureStore>(); });

    // What the writes change: told by the repositories, heard by the
    // state machines and screens that show the data.
    registry.registerInstance<DataChanges>(std::make_shared<DataChanges>());

    // Where the HTTP client reports a session the server refused.
    registry.registerInstance<SessionEvents>(std::make_shared<SessionEvents>());

    // 6. The HTTP client, created when the first data source needs it.
    registry.registerLazySingleton<HttpClient>(
        [] { return createDioClient(sl<SecureStore>(), std::nullopt, sl<SessionEvents>()); });

    // 7. The students' offline copy.
    registry.registerLazySingleton<StudentsLocalDataSource>(
        [] { return std::make_shared<StudentsLocalDataSourceImpl>(sl<DatabaseHelper>()); });
    // 9. Students on the server.
    registry.registerLazySingleton<StudentsRemoteDataSource>(
        [] { return std::make_shared<StudentsRemoteDataSourceImpl>(sl<HttpClient>()); });
    // Student photos on the server (the avatars' image cache asks it).
    registry.registerLazySingleton<StudentPhotoRemoteDataSource>(
        [] { return std::make_shared<StudentPhotoRemoteDataSourceImpl>(sl<HttpClient>()); });
    // 10.
    registry.registerLazySingleton<StudentsRepository>([] {
        return std::make_shared<StudentsRepositoryImpl>(sl<StudentsRemoteDataSource>(), sl<StudentsLocalDataSource>(),
                                                        sl<DataChanges>(), sl<SettingsRepository>());
    });

    // The parents' numbers a receipt is sent to.
    registry.registerLazySingleton<StudentContacts>([] {
        return std::make_shared<StudentContactsImpl>(sl<StudentsRemoteDataSource>(), sl<StudentsLocalDataSource>());
    });

    // The dashboard's figures and their kept copy.
    registry.registerLazySingleton<HomeRemoteDataSource>(
        [] { return std::make_shared<HomeRemoteDataSourceImpl>(sl<HttpClient>()); });
    registry.registerLazySingleton<HomeLocalDataSource>(
        [] { return std::make_shared<HomeLocalDataSourceImpl>(sl<DatabaseHelper>()); });
    registry.registerLazySingleton<HomeRepository>([] {
        return std::make_shared<HomeRepositoryImpl>(sl<HomeRemoteDataSource>(), sl<HomeLocalDataSource>());
    });

    // The statistics reports and their kept copies.
    registry.registerLazySingleton<StatsRemoteDataSource>(
        [] { return std::make_shared<StatsRemoteDataSourceImpl>(sl<HttpClient>()); });
    registry.registerLazySingleton<StatsLocalDataSource>(
        [] { return std::make_shared<StatsLocalDataSourceImpl>(sl<DatabaseHelper>()); });
    registry.registerLazySingleton<StatsRepository>([] {
        return std::make_shared<StatsRepositoryImpl>(sl<StatsRemoteDataSource>(), sl<StatsLocalDataSource>());
    });

    // The installments list and its offline copy.
    registry.registerLazySingleton<InstallmentsRemoteDataSource>(
        [] { return std::make_shared<InstallmentsRemoteDataSourceImpl>(sl<HttpClient>()); });
    registry.registerLazySingleton<InstallmentsLocalDataSource>(
        [] { return std::make_shared<InstallmentsLocalDataSourceImpl>(sl<DatabaseHelper>()); });
    registry.registerLazySingleton<InstallmentsRepository>([] {
        return std::make_shared<InstallmentsRepositoryImpl>(sl<InstallmentsRemoteDataSource>(),
                                                            sl<InstallmentsLocalDataSource>(), sl<DataChanges>());
    });

    // 16. Sign-in.
    registry.registerLazySingleton<AuthRemoteDataSource>([] {
        return std::make_shared<AuthRemoteDataSourceImpl>(sl<HttpClient>(), sl<PreferenceStore>(),
                                                          sl<SecureStore>());
    });
    // 18.
    registry.registerLazySingleton<AuthRepository>(
        [] { return std::make_shared<AuthRepositoryImpl>(sl<AuthRemoteDataSource>(), sl<SecureStore>()); });

    // The offline copy of the whole students list, kept up to date in the
    // background while signed in (started by the root object).
    registry.registerLazySingleton<StudentsMirror>([] {
        return StudentsMirror::create(sl<StudentsRemoteDataSource>(), sl<StudentsLocalDataSource>(),
                                      OfflineSession::intervals().mirror);
    });

    // The offline copy of the whole installments list, kept the same way.
    registry.registerLazySingleton<InstallmentsMirror>([] {
        return InstallmentsMirror::create(sl<InstallmentsRemoteDataSource>(), sl<InstallmentsLocalDataSource>(),
                                          OfflineSession::intervals().mirror, InstallmentsMirror::defaultPageSize,
                                          sl<DataChanges>().get());
    });

    // The late-payer conditions (settings screen), and the school's system
    // lists (kept on this device, changed by their administration page).
    registry.registerLazySingleton<SettingsRemoteDataSource>(
        [] { return std::make_shared<SettingsRemoteDataSourceImpl>(sl<HttpClient>()); });
    registry.registerLazySingleton<SettingsRepository>(
        [] {
            return std::make_shared<SettingsRepositoryImpl>(sl<SettingsRemoteDataSource>(), sl<DataChanges>(),
                                                            sl<PreferenceStore>());
        });
    registry.registerLazySingleton<SystemListsRemoteDataSource>(
        [] { return std::make_shared<SystemListsRemoteDataSourceImpl>(sl<HttpClient>()); });
    registry.registerLazySingleton<SystemListsRepository>(
        [] { return std::make_shared<SystemListsRepositoryImpl>(sl<SystemListsRemoteDataSource>(), sl<PreferenceStore>()); });
}
