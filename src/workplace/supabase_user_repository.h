#pragma once

#include <functional>

#include "backend/company_scope.h"
#include "platform/json/json.h"
#include "workplace/user_repository.h"

// company_user_profiles and the member-update server functions, over the caller's scope.
class SupabaseUserRepository final : public UserRepository
{
public:
    explicit SupabaseUserRepository(CompanyScope scope);

    QCoro::Task<QList<AppUser>> getUsers() override;
    QCoro::Task<> updateUserProfile(AppUser user) override;
    QCoro::Task<> updateDriverDetails(AppUser user) override;
    QCoro::Task<> updateDriverEmployment(AppUser user) override;
    QCoro::Task<> updateDriverLateNotificationException(AppUser user) override;

private:
    // Runs the function with the parameters the builder makes (the company id added last); every
    // failure, the builder's included, becomes the write mapper's sentence.
    QCoro::Task<> callMapped(QString function, std::function<Json(const AppUser &)> parameters,
                             AppUser user);

    CompanyScope m_scope;
};
