#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace tovaka {

class AdminUsersState;
class AppProviders;
class InspectImportController;
class InspectImportService;
class ManagePatientsUiState;
class PatientPropagation;
struct PropagationServices;
struct RoutePage;

// The therapist and staff screens' program-wide state: the inspection import, the all-users query, the patients
// screen's selection. Built once by the composition root.
class WorkspaceState {
public:
    explicit WorkspaceState(AppProviders& providers);
    ~WorkspaceState();

    InspectImportService& inspectImport() { return *inspectImport_; }
    InspectImportController& inspectImports() { return *inspectImports_; }
    AdminUsersState& adminUsers() { return *adminUsers_; }
    ManagePatientsUiState& patientsUi() { return *patientsUi_; }

private:
    std::unique_ptr<InspectImportService> inspectImport_;
    std::unique_ptr<InspectImportController> inspectImports_;
    std::unique_ptr<AdminUsersState> adminUsers_;
    std::unique_ptr<ManagePatientsUiState> patientsUi_;
};

// Sending boards to patients over the composition root's services.
PropagationServices propagationServicesFor(AppProviders& providers);
// The home's way of sending boards to patients: the patient picker and the sending.
std::unique_ptr<PatientPropagation> makePatientPropagation(AppProviders& providers);

// The screens at /manage-patients, /manage-patients/<rid>, /admin-users/<uid> and /inspect-board/<id> (the last
// only for staff; anyone else gets the page-not-found screen).
QWidget* makeManagePatientsScreen(AppProviders& providers, std::function<void()> closeApplication);
QWidget* makePatientWorkspaceScreen(AppProviders& providers, const RoutePage& page,
                                    std::function<void()> closeApplication);
QWidget* makeAdminUserBoardsScreen(AppProviders& providers, const RoutePage& page,
                                   std::function<void()> closeApplication);
QWidget* makeInspectBoardScreen(AppProviders& providers, const RoutePage& page, std::function<void()> closeApplication,
                                QWidget* host = nullptr);

}  // namespace tovaka
