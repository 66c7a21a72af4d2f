/*
 * Holds the standard tables and buckets as JSON text and hands them out as one parsed value. The
 * text is parsed on the first call of standardSchemaDeclaration and kept for the rest of the
 * process. Schema::standard then copies that value, adds the row policies under each table's
 * "policies" and passes it to Schema::fromDeclaration. Parsing here checks JSON syntax alone;
 * types, spec words, keys and references are checked when the schema is built, so a mistake in a
 * column spec shows up there.
 */
#include "localbackend/schema.h"

// The tables and buckets the local backend serves. A table is its columns in order, each a type
// ("uuid", "text", "int", "numeric", "bool", "timestamptz", "date", "time", "jsonb", "text[]",
// "uuid[]") followed by any of "primary", "unique", "not null", "nonblank" (a text check that
// refuses blanks), "default=uuid", "default=now", "default=<literal>" and
// "references <table>(<column>)" (then "on delete cascade" or "on delete set null" where
// deleting the referenced row takes or clears the reference; without either it is refused);
// "unique" lists composite keys.
// Foreign keys are what embedded selects join along. Add a table by adding an entry.
namespace localbackend {

namespace {
// The raw string keeps backslashes for the JSON parser: text[] default=[\"gps\"] reaches the spec
// reader as default=["gps"] and becomes an array. The parser accepts neither comments nor trailing
// commas, so notes belong outside the text. A column holding another row's id without a
// "references" clause, such as announcements.current_version_id, gets no foreign key, so nothing
// checks or joins it. Two "primary" columns form one composite key, as user_id and company_id do
// in company_user_profiles. Keying attendance by shift_id limits it to one row per shift, just as
// company_id limits the settings tables to one row per company.
constexpr const char *kDeclaration = R"json(
{
  "buckets": ["defect-evidence", "company-documents", "driver-availability-evidence",
              "vehicle-documents", "driver-compliance-evidence"],
  "tables": {
    "companies": {
      "columns": {
        "id": "uuid primary default=uuid",
        "name": "text",
        "owner_id": "uuid",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now",
        "timezone": "text default=Europe/London",
        "attendance_enabled": "bool default=true",
        "default_attendance_grace_minutes": "int default=5",
        "manual_check_in_enabled": "bool default=true",
        "require_location_for_manual_check_in": "bool default=true",
        "require_location_for_manual_check_out": "bool default=true",
        "missed_shift_threshold_minutes": "int default=120",
        "require_walkaround_for_shift": "bool default=false",
        "walkaround_grace_minutes": "int default=30",
        "attendance_alert_recipient_ids": "uuid[] default=[]",
        "enable_in_app_alerts": "bool default=true",
        "enable_push_alerts": "bool default=false",
        "enable_email_alerts": "bool default=false",
        "geofence_enabled": "bool default=true",
        "early_arrival_window_minutes": "int default=30",
        "check_out_behaviour": "text",
        "auto_out_of_service_on_critical_defect": "bool default=false",
        "require_end_mileage": "bool default=false",
        "enable_driver_fuel_checks": "bool default=true",
        "enable_tyre_tread_depth_checks": "bool default=false",
        "require_tyre_tread_depth_on_walkaround": "bool default=false",
        "enable_end_of_use_sweeping_mopping": "bool default=false",
        "driver_rota_visibility_days": "int default=14",
        "office_dashboard_sections": "jsonb"
      }
    },
    "profiles": {
      "columns": {
        "id": "uuid primary",
        "display_name": "text",
        "email": "text",
        "phone": "text",
        "employee_id": "text",
        "licence_number": "text",
        "licence_expiry": "date",
        "emergency_contact_name": "text",
        "emergency_contact_phone": "text",
        "photo_url": "text",
        "profile_notes": "text",
        "home_depot_id": "uuid references depots(id) on delete set null",
        "login_username": "text",
        "employment_type": "text default=full_time",
        "contracted_hours_per_week": "numeric",
        "annual_holiday_entitlement_hours": "numeric",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "company_memberships": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "user_id": "uuid not null references profiles(id)",
        "role": "text not null",
        "is_active": "bool default=true",
        "is_account_owner": "bool default=false",
        "office_access": "bool default=false",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      },
      "unique": [["company_id", "user_id"]]
    },
    "company_user_profiles": {
      "columns": {
        "user_id": "uuid primary",
        "company_id": "uuid primary references companies(id)",
        "role": "text",
        "display_name": "text",
        "email": "text",
        "account_owner": "bool default=false",
        "office_access": "bool default=false",
        "active": "bool default=true",
        "profile_created_at": "timestamptz",
        "created_at": "timestamptz default=now",
        "phone": "text",
        "employee_id": "text",
        "licence_number": "text",
        "licence_expiry": "date",
        "emergency_contact_name": "text",
        "emergency_contact_phone": "text",
        "photo_url": "text",
        "profile_notes": "text",
        "home_depot_id": "uuid",
        "login_username": "text",
        "employment_type": "text",
        "contracted_hours_per_week": "numeric",
        "annual_holiday_entitlement_hours": "numeric",
        "skip_late_notifications": "bool default=false"
      }
    },
    "driver_invites": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "email": "text",
        "display_name": "text",
        "code": "text unique",
        "is_active": "bool default=true",
        "created_at": "timestamptz default=now",
        "accepted_by": "uuid",
        "accepted_at": "timestamptz",
        "expires_at": "timestamptz",
        "membership_role": "text default=driver",
        "updated_at": "timestamptz default=now"
      }
    },
    "office_notification_settings": {
      "columns": {
        "company_id": "uuid primary references companies(id)",
        "grace_period_minutes": "int default=10",
        "stage_1_delay_minutes": "int default=0",
        "stage_1_push_enabled": "bool default=true",
        "stage_1_email_enabled": "bool default=true",
        "stage_1_sms_enabled": "bool default=false",
        "stage_2_delay_minutes": "int default=10",
        "stage_2_push_enabled": "bool default=true",
        "stage_2_email_enabled": "bool default=true",
        "stage_2_sms_enabled": "bool default=false",
        "stage_3_delay_minutes": "int default=20",
        "stage_3_push_enabled": "bool default=false",
        "stage_3_email_enabled": "bool default=true",
        "stage_3_sms_enabled": "bool default=false",
        "office_email": "text",
        "office_mobile": "text",
        "additional_emails": "text[] default=[]",
        "additional_mobiles": "text[] default=[]",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "notification_outbox": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "recipient_user_id": "uuid references profiles(id)",
        "channel": "text not null",
        "title": "text",
        "status": "text default=pending",
        "destination_masked": "text",
        "attempt_count": "int default=0",
        "last_error": "text",
        "provider_message_id": "text",
        "provider_failure_code": "text",
        "event_key": "text",
        "source_table": "text",
        "source_id": "text",
        "created_at": "timestamptz default=now",
        "processed_at": "timestamptz"
      }
    },
    "office_driver_broadcasts": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "idempotency_key": "text not null",
        "message": "text not null",
        "recipient_count": "int default=0",
        "sent_by": "uuid references profiles(id)",
        "sent_at": "timestamptz default=now"
      },
      "unique": [["company_id", "idempotency_key"]]
    },
    "announcement_categories": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "category_key": "text not null",
        "name": "text not null",
        "description": "text",
        "default_severity": "text default=info",
        "default_requires_acknowledgement": "bool default=false",
        "is_builtin": "bool default=false",
        "active": "bool default=true",
        "display_order": "int default=0",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      },
      "unique": [["company_id", "category_key"]]
    },
    "announcements": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "category_id": "uuid not null references announcement_categories(id)",
        "status": "text default=draft",
        "publish_at": "timestamptz",
        "expires_at": "timestamptz",
        "requires_acknowledgement": "bool default=false",
        "current_version_id": "uuid",
        "archived_at": "timestamptz",
        "created_by": "uuid not null references profiles(id)",
        "published_by": "uuid references profiles(id)",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "announcement_versions": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "announcement_id": "uuid not null references announcements(id)",
        "version_number": "int not null",
        "title": "text not null",
        "summary": "text",
        "body": "text not null",
        "severity": "text default=info",
        "requires_acknowledgement": "bool",
        "is_current": "bool default=false",
        "created_by": "uuid not null references profiles(id)",
        "created_at": "timestamptz default=now"
      },
      "unique": [["announcement_id", "version_number"]]
    },
    "announcement_recipient_scopes": {
      "columns": {
        "announcement_id": "uuid primary references announcements(id)",
        "company_id": "uuid not null references companies(id)",
        "scope_type": "text default=all_active_drivers",
        "driver_ids": "uuid[] default=[]",
        "depot_ids": "uuid[] default=[]",
        "shift_ids": "uuid[] default=[]",
        "updated_at": "timestamptz default=now"
      }
    },
    "announcement_attachments": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "version_id": "uuid not null references announcement_versions(id)",
        "storage_path": "text not null",
        "original_filename": "text not null",
        "mime_type": "text not null",
        "file_size_bytes": "int not null",
        "uploaded_at": "timestamptz default=now"
      }
    },
    "announcement_receipts": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "announcement_id": "uuid not null references announcements(id)",
        "announcement_version_id": "uuid not null references announcement_versions(id)",
        "driver_id": "uuid not null references profiles(id)",
        "first_viewed_at": "timestamptz",
        "last_viewed_at": "timestamptz",
        "acknowledged_at": "timestamptz",
        "acknowledgement_wording_snapshot": "text",
        "updated_at": "timestamptz default=now"
      },
      "unique": [["announcement_version_id", "driver_id"]]
    },
    "depots": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "name": "text",
        "address_label": "text",
        "latitude": "numeric",
        "longitude": "numeric",
        "geofence_type": "text default=radius",
        "geofence_radius_metres": "numeric default=150",
        "geofence_polygon": "jsonb",
        "geofence_tolerance_metres": "numeric default=20",
        "attendance_grace_minutes": "int default=10",
        "clock_in_early_minutes": "int",
        "clock_in_late_minutes": "int",
        "clock_out_early_minutes": "int",
        "clock_out_late_minutes": "int",
        "automatic_attendance_enabled": "bool default=false",
        "require_geofence_for_automatic_check_in": "bool default=true",
        "bluetooth_verification_enabled": "bool default=false",
        "depot_device_verification_enabled": "bool default=false",
        "verification_mode": "text default=geofenceOnly",
        "is_active": "bool default=true",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "vehicles": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "registration": "text nonblank",
        "make": "text",
        "model": "text",
        "nickname": "text",
        "is_active": "bool default=true",
        "operational_status": "text default=available",
        "vin": "text",
        "year": "int",
        "fuel_type": "text",
        "mot_expiry": "date",
        "service_due_date": "date",
        "service_due_mileage": "int",
        "photo_url": "text",
        "profile_notes": "text",
        "latest_mileage": "numeric",
        "odometer_unit": "text default=km",
        "vehicle_type": "text",
        "features": "jsonb",
        "checklist_template_id": "uuid",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      },
      "unique": [["company_id", "registration"]]
    },
    "vehicle_maintenance_items": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "vehicle_id": "uuid not null references vehicles(id)",
        "schedule_type": "text not null",
        "title": "text not null",
        "notes": "text",
        "last_completed_date": "date",
        "next_due_date": "date",
        "mileage_due": "int",
        "reminder_mileage": "int",
        "reminder_days": "int default=30",
        "status": "text default=current",
        "status_detail": "text",
        "attachment_storage_path": "text",
        "attachment_filename": "text",
        "attachment_mime_type": "text",
        "created_by": "uuid not null",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now",
        "archived_at": "timestamptz",
        "trigger_method": "text default=calendar_days",
        "interval_value": "int",
        "mileage_at_last_completion": "int",
        "mileage_interval": "int",
        "next_due_mileage": "int",
        "custom_type_key": "text"
      }
    },
    "vehicle_maintenance_completions": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "vehicle_id": "uuid not null references vehicles(id)",
        "maintenance_item_id": "uuid not null references vehicle_maintenance_items(id)",
        "completed_date": "date not null",
        "odometer_at_completion": "int",
        "result": "text",
        "external_provider_id": "uuid",
        "inspector_name": "text",
        "advisories": "text",
        "notes": "text",
        "certificate_storage_path": "text",
        "certificate_filename": "text",
        "certificate_mime_type": "text",
        "completed_by": "uuid",
        "completed_at": "timestamptz default=now"
      }
    },
    "pmi_completions": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "vehicle_id": "uuid not null references vehicles(id)",
        "maintenance_item_id": "uuid not null references vehicle_maintenance_items(id)",
        "inspection_date": "date not null",
        "odometer_at_inspection": "int not null",
        "result": "text default=passed",
        "inspector_name": "text",
        "external_provider_id": "uuid",
        "advisories": "text",
        "defects_identified": "text",
        "notes": "text",
        "certificate_storage_path": "text",
        "certificate_filename": "text",
        "certificate_mime_type": "text",
        "linked_defect_ids": "jsonb",
        "linked_repair_ids": "jsonb",
        "completed_by": "uuid",
        "completed_at": "timestamptz default=now"
      }
    },
    "external_repair_providers": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "company_name": "text not null",
        "contact_name": "text",
        "phone": "text",
        "email": "text",
        "address": "text",
        "notes": "text",
        "active": "bool default=true",
        "archived_at": "timestamptz",
        "created_by": "uuid not null",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "vehicle_repairs": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "vehicle_id": "uuid not null references vehicles(id)",
        "defect_id": "uuid",
        "title": "text not null",
        "description": "text",
        "repair_status": "text default=reported",
        "provider_id": "uuid",
        "assigned_user_id": "uuid",
        "booking_date": "date",
        "start_date": "date",
        "completion_date": "date",
        "cost": "numeric",
        "invoice_reference": "text",
        "notes": "text",
        "created_by": "uuid not null",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now",
        "archived_at": "timestamptz"
      }
    },
    "maintenance_settings": {
      "columns": {
        "company_id": "uuid primary references companies(id)",
        "mode": "text default=disabled",
        "defect_workflow_stages": "jsonb",
        "default_reminder_days": "int default=30",
        "updated_by": "uuid",
        "updated_at": "timestamptz default=now"
      }
    },
    "incident_types": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "type_key": "text not null",
        "name": "text not null",
        "description": "text",
        "is_builtin": "bool default=false",
        "active": "bool default=true",
        "display_order": "int default=0",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "incidents": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "reported_by": "uuid not null",
        "incident_type_id": "uuid not null references incident_types(id)",
        "status": "text default=draft",
        "occurred_at": "timestamptz not null",
        "vehicle_id": "uuid",
        "shift_id": "uuid",
        "location_description": "text",
        "description": "text",
        "weather": "text",
        "road_conditions": "text",
        "emergency_services_attended": "bool",
        "passengers_involved": "bool",
        "injuries_description": "text",
        "immediate_actions": "text",
        "office_notes": "text",
        "resolved_at": "timestamptz",
        "closed_at": "timestamptz",
        "archived_at": "timestamptz",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "incident_notes": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "incident_id": "uuid not null references incidents(id)",
        "author_id": "uuid not null",
        "body": "text not null",
        "is_investigation_note": "bool default=true",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "incident_attachments": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "incident_id": "uuid not null references incidents(id)",
        "driver_id": "uuid",
        "storage_path": "text not null",
        "original_filename": "text not null",
        "mime_type": "text not null default=application/octet-stream",
        "file_size_bytes": "int default=0",
        "uploaded_by": "uuid not null",
        "uploaded_at": "timestamptz default=now"
      }
    },
    "incident_witnesses": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "incident_id": "uuid not null references incidents(id)",
        "driver_id": "uuid",
        "name": "text not null",
        "telephone": "text",
        "email": "text",
        "statement": "text",
        "is_internal": "bool",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "incident_third_parties": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "incident_id": "uuid not null references incidents(id)",
        "driver_id": "uuid",
        "name": "text not null",
        "vehicle_registration": "text",
        "insurance_company": "text",
        "policy_number": "text",
        "telephone": "text",
        "email": "text",
        "address": "text",
        "notes": "text",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "incident_history": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "incident_id": "uuid not null references incidents(id)",
        "driver_id": "uuid",
        "event_type": "text not null",
        "previous_status": "text",
        "new_status": "text",
        "actor_id": "uuid",
        "actor_name": "text",
        "notes": "text",
        "occurred_at": "timestamptz default=now"
      }
    },
    "fleet_usage_events": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "vehicle_id": "uuid not null references vehicles(id)",
        "driver_id": "uuid not null",
        "client_operation_id": "text",
        "event_type": "text not null",
        "odometer": "numeric",
        "event_date": "timestamptz not null",
        "notes": "text",
        "fuel_litres": "numeric",
        "fuel_total_cost": "numeric",
        "fuel_cost_per_litre": "numeric",
        "fuel_station": "text",
        "adblue_litres": "numeric",
        "adblue_cost": "numeric",
        "ev_kwh": "numeric",
        "ev_cost": "numeric",
        "ev_location": "text",
        "other_cost_subtype": "text",
        "other_title": "text",
        "other_cost": "numeric",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "vehicle_mileage_history": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "vehicle_id": "uuid not null references vehicles(id)",
        "driver_id": "uuid",
        "mileage": "numeric not null",
        "source": "text",
        "walkaround_check_id": "uuid",
        "shift_vehicle_usage_id": "uuid",
        "fleet_usage_event_id": "uuid",
        "is_override": "bool default=false",
        "override_reason": "text",
        "flagged_for_review": "bool default=false",
        "recorded_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "driver_vehicle_jobs": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "driver_id": "uuid not null",
        "vehicle_id": "uuid not null references vehicles(id)",
        "kind": "text not null",
        "status": "text default=open",
        "notes": "text",
        "due_at": "timestamptz",
        "job_type_id": "uuid",
        "started_at": "timestamptz",
        "start_mileage": "numeric",
        "start_fuel_level": "text",
        "start_adblue_level": "text",
        "end_mileage": "numeric",
        "end_fuel_level": "text",
        "end_adblue_level": "text",
        "completed_at": "timestamptz",
        "completed_notes": "text",
        "cancelled_at": "timestamptz",
        "clock_out_extend_minutes": "int",
        "clock_out_zone_id": "uuid",
        "created_by": "uuid",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "rota_weeks": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "week_start_date": "date not null",
        "published": "bool default=false",
        "published_at": "timestamptz",
        "updates_sent_at": "timestamptz",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      },
      "unique": [["company_id", "week_start_date"]]
    },
    "shift_templates": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "name": "text",
        "start_time": "time",
        "end_time": "time",
        "non_working_start_time": "time",
        "non_working_end_time": "time",
        "depot_id": "uuid references depots(id)",
        "depot_name_snapshot": "text",
        "break_minutes": "int default=0",
        "non_working_minutes": "int default=0",
        "notes": "text",
        "vehicle_assignment_mode": "text default=none",
        "assigned_vehicle_ids": "uuid[] default=[]",
        "active": "bool default=true",
        "created_by": "uuid",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "shifts": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "driver_id": "uuid not null references profiles(id)",
        "driver_name_snapshot": "text",
        "depot_id": "uuid references depots(id)",
        "depot_name_snapshot": "text",
        "rota_week_id": "uuid references rota_weeks(id)",
        "shift_template_id": "uuid references shift_templates(id)",
        "scheduled_start": "timestamptz not null",
        "scheduled_end": "timestamptz not null",
        "break_minutes": "int default=0",
        "non_working_start": "timestamptz",
        "non_working_end": "timestamptz",
        "non_working_minutes": "int default=0",
        "kind": "text default=standard",
        "standby_period": "text",
        "standby_confirmed_at": "timestamptz",
        "status": "text default=scheduled",
        "notes": "text",
        "vehicle_assignment_mode": "text default=none",
        "assigned_vehicle_ids": "uuid[] default=[]",
        "created_by": "uuid",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now",
        "cancelled_at": "timestamptz",
        "cancellation_reason": "text"
      }
    },
    "shift_vehicle_usage": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "shift_id": "uuid not null references shifts(id)",
        "driver_id": "uuid not null references profiles(id)",
        "vehicle_id": "uuid not null references vehicles(id)",
        "driver_name_snapshot": "text",
        "vehicle_registration_snapshot": "text",
        "started_at": "timestamptz default=now",
        "ended_at": "timestamptz",
        "start_mileage": "numeric",
        "end_mileage": "numeric",
        "walkaround_check_ids": "uuid[] default=[]",
        "status": "text default=active",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now",
        "client_operation_id": "text unique"
      }
    },
    "walkaround_checks": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "vehicle_id": "uuid references vehicles(id)",
        "registration_snapshot": "text",
        "vehicle_snapshot": "jsonb",
        "driver_id": "uuid references profiles(id)",
        "driver_name_snapshot": "text",
        "mileage": "numeric",
        "started_at": "timestamptz",
        "submitted_at": "timestamptz",
        "status": "text",
        "checklist_snapshot": "jsonb",
        "office_note": "text",
        "duration_seconds": "int",
        "defect_ids": "uuid[] default=[]",
        "shift_id": "uuid references shifts(id)",
        "shift_vehicle_usage_id": "uuid references shift_vehicle_usage(id)",
        "template_id": "uuid",
        "template_key": "text",
        "template_version": "int",
        "fuel_level": "text",
        "adblue_level": "text",
        "end_fuel_level": "text",
        "end_adblue_level": "text",
        "tyre_tread_depths": "jsonb",
        "end_mileage": "numeric",
        "end_readings_at": "timestamptz",
        "merged_into_check_id": "uuid",
        "client_operation_id": "text unique",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "defects": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "vehicle_id": "uuid not null references vehicles(id)",
        "vehicle_registration_snapshot": "text",
        "check_id": "uuid references walkaround_checks(id)",
        "checklist_item_id": "text",
        "shift_id": "uuid references shifts(id)",
        "reported_by_driver_id": "uuid",
        "reported_by_name_snapshot": "text",
        "category": "text",
        "description": "text",
        "driver_notes": "text",
        "office_notes": "text",
        "severity": "text",
        "status": "text",
        "vehicle_status": "text",
        "reported_at": "timestamptz default=now",
        "acknowledged_at": "timestamptz",
        "acknowledged_by": "uuid",
        "assigned_to": "text",
        "target_resolution_date": "date",
        "resolution_notes": "text",
        "resolved_at": "timestamptz",
        "resolved_by": "uuid",
        "closed_at": "timestamptz",
        "closed_by": "uuid",
        "attachment_ids": "uuid[] default=[]",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now",
        "client_operation_id": "text unique"
      }
    },
    "defect_events": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "defect_id": "uuid not null references defects(id)",
        "type": "text",
        "actor_user_id": "uuid",
        "actor_name_snapshot": "text",
        "occurred_at": "timestamptz default=now",
        "previous_value": "text",
        "new_value": "text",
        "notes": "text"
      }
    },
    "defect_attachments": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "defect_id": "uuid not null references defects(id)",
        "check_id": "uuid",
        "storage_path": "text",
        "file_name": "text",
        "content_type": "text default=image/jpeg",
        "uploaded_by": "uuid",
        "uploaded_at": "timestamptz default=now"
      }
    },
    "company_devices": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "friendly_name": "text",
        "device_identifier": "text unique not null",
        "device_mode": "text default=shared",
        "active": "bool default=true",
        "registered_by": "uuid references profiles(id)",
        "registered_at": "timestamptz default=now",
        "last_seen_at": "timestamptz",
        "last_driver_id": "uuid references profiles(id)",
        "updated_at": "timestamptz default=now"
      }
    },
    "device_setup_codes": {
      "columns": {
        "code": "text primary",
        "company_id": "uuid not null references companies(id)",
        "created_at": "timestamptz default=now",
        "used_at": "timestamptz"
      }
    },
    "device_tokens": {
      "columns": {
        "id": "text primary",
        "user_id": "uuid not null references profiles(id)",
        "company_id": "uuid not null references companies(id)",
        "platform": "text not null",
        "token": "text unique not null",
        "is_active": "bool default=true",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "depot_verification_zones": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "depot_id": "uuid not null references depots(id) on delete cascade",
        "name": "text",
        "latitude": "numeric",
        "longitude": "numeric",
        "radius_metres": "int",
        "geofence_type": "text default=radius",
        "geofence_radius_metres": "numeric default=150",
        "geofence_polygon": "jsonb",
        "geofence_tolerance_metres": "numeric default=20",
        "verification_mode": "text default=geofenceOnly",
        "bluetooth_verification_enabled": "bool default=false",
        "depot_device_verification_enabled": "bool default=false",
        "verification_capabilities": "text[] default=[\"gps\"]",
        "attendance_use": "text default=both",
        "active": "bool default=true",
        "sort_order": "int default=0",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "company_checklist_templates": {
      "columns": {
        "id": "text primary",
        "company_id": "uuid not null references companies(id)",
        "name": "text",
        "vehicle_type": "text",
        "version": "int default=1",
        "status": "text default=draft",
        "items": "jsonb default=[]",
        "source_key": "text",
        "is_builtin_seed": "bool default=false",
        "published_at": "timestamptz",
        "updated_at": "timestamptz default=now",
        "created_at": "timestamptz default=now"
      }
    },
    "job_clock_out_zones": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "name": "text",
        "latitude": "numeric",
        "longitude": "numeric",
        "geofence_type": "text default=radius",
        "geofence_radius_metres": "numeric default=150",
        "geofence_polygon": "jsonb",
        "geofence_tolerance_metres": "numeric default=20",
        "active": "bool default=true",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "depot_devices": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "depot_id": "uuid not null references depots(id)",
        "name": "text",
        "device_type": "text default=teaHutGateway",
        "hardware_id": "text",
        "is_active": "bool default=true",
        "last_heartbeat_at": "timestamptz",
        "firmware_version": "text",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "attendance": {
      "columns": {
        "shift_id": "uuid primary references shifts(id)",
        "company_id": "uuid not null references companies(id)",
        "driver_id": "uuid not null references profiles(id)",
        "driver_name_snapshot": "text",
        "depot_id": "uuid references depots(id)",
        "depot_name_snapshot": "text",
        "scheduled_start": "timestamptz not null",
        "scheduled_end": "timestamptz not null",
        "actual_start": "timestamptz",
        "actual_end": "timestamptz",
        "status": "text default=expected",
        "check_in_method": "text",
        "check_out_method": "text",
        "start_location": "jsonb",
        "start_latitude": "numeric",
        "start_longitude": "numeric",
        "start_accuracy_metres": "numeric",
        "end_location": "jsonb",
        "end_latitude": "numeric",
        "end_longitude": "numeric",
        "end_accuracy_metres": "numeric",
        "start_device_platform": "text",
        "end_device_platform": "text",
        "manual_start_reason": "text",
        "manual_end_reason": "text",
        "overtime_status": "text",
        "overtime_reason_key": "text",
        "overtime_details": "text",
        "overtime_requested_end": "timestamptz",
        "overtime_decided_at": "timestamptz",
        "overtime_decided_by": "uuid",
        "overtime_decision_note": "text",
        "office_adjusted": "bool default=false",
        "adjusted_by": "uuid",
        "adjustment_reason": "text",
        "break_minutes": "int default=0",
        "verification_confidence": "text",
        "evidence_ids": "text[] default=[]",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "late_clock_out_reasons": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "reason_key": "text",
        "name": "text",
        "active": "bool default=true",
        "display_order": "int default=0",
        "counts_as_overtime": "bool",
        "requires_details": "bool",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "presence_evidence": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "driver_id": "uuid not null references profiles(id)",
        "shift_id": "uuid references shifts(id)",
        "depot_id": "uuid not null references depots(id)",
        "method": "text default=manual",
        "detected_at": "timestamptz not null",
        "latitude": "numeric",
        "longitude": "numeric",
        "accuracy_metres": "numeric",
        "device_platform": "text",
        "confidence": "text default=medium",
        "source_event_id": "text",
        "processed": "bool default=false",
        "created_at": "timestamptz default=now"
      },
      "unique": [["company_id", "source_event_id"]]
    },
    "company_documents": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "family_id": "uuid not null",
        "title": "text not null",
        "description": "text",
        "category": "text",
        "storage_path": "text not null",
        "original_filename": "text not null",
        "mime_type": "text not null",
        "file_size_bytes": "int not null",
        "version": "int default=1",
        "requires_acknowledgement": "bool default=false",
        "published_at": "timestamptz default=now",
        "expires_at": "timestamptz",
        "archived_at": "timestamptz",
        "created_by": "uuid not null references profiles(id)",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "document_assignments": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "family_id": "uuid not null",
        "assignment_scope": "text default=all_drivers",
        "driver_id": "uuid references profiles(id)",
        "assigned_at": "timestamptz default=now",
        "assigned_by": "uuid not null references profiles(id)"
      }
    },
    "document_receipts": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "document_id": "uuid not null references company_documents(id)",
        "driver_id": "uuid not null references profiles(id)",
        "first_viewed_at": "timestamptz",
        "last_viewed_at": "timestamptz",
        "acknowledged_at": "timestamptz",
        "acknowledged_version": "int",
        "acknowledgement_text_snapshot": "text",
        "updated_at": "timestamptz default=now"
      },
      "unique": [["document_id", "driver_id"]]
    },
    "shift_note_presets": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "name": "text",
        "note_key": "text",
        "active": "bool default=true",
        "display_order": "int default=0",
        "calendar_color": "text",
        "clock_out_zone_id": "uuid",
        "clock_out_latitude": "numeric",
        "clock_out_longitude": "numeric",
        "clock_out_radius_metres": "numeric",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "alerts": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "type": "text",
        "alert_type": "text",
        "severity": "text default=warning",
        "status": "text default=open",
        "driver_id": "uuid",
        "driver_name_snapshot": "text",
        "shift_id": "uuid",
        "depot_id": "uuid",
        "title": "text",
        "message": "text",
        "scheduled_start": "timestamptz",
        "detected_at": "timestamptz default=now",
        "acknowledged_at": "timestamptz",
        "acknowledged_by": "uuid",
        "resolved_at": "timestamptz",
        "resolved_by": "uuid",
        "resolution_note": "text",
        "delivery_channels": "text[] default=[]",
        "delivery_status": "jsonb",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now",
        "cause_key": "text"
      }
    },
    "driver_notifications": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "user_id": "uuid not null references profiles(id)",
        "type": "text default=shiftChanged",
        "shift_id": "uuid",
        "title": "text",
        "message": "text",
        "read_at": "timestamptz",
        "created_at": "timestamptz default=now"
      }
    },
    "driver_notification_preferences": {
      "columns": {
        "user_id": "uuid primary references profiles(id)",
        "company_id": "uuid primary references companies(id)",
        "notify_shift_changes": "bool default=true",
        "notify_shift_reminders": "bool default=false",
        "reminder_lead_minutes": "int default=120",
        "updated_at": "timestamptz default=now"
      }
    },
    "work_availability_offers": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "driver_id": "uuid not null references profiles(id)",
        "start_at": "timestamptz not null",
        "end_at": "timestamptz not null",
        "all_day": "bool default=true",
        "notes": "text",
        "status": "text default=submitted",
        "kind": "text default=available",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "compliance_risks": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "category": "text not null",
        "severity": "text default=low",
        "title": "text not null",
        "summary": "text",
        "entity_type": "text",
        "entity_id": "text",
        "driver_id": "uuid",
        "vehicle_id": "uuid",
        "depot_id": "uuid",
        "detected_at": "timestamptz default=now",
        "due_date": "date",
        "status": "text default=open",
        "source_module": "text",
        "route_path": "text",
        "notes": "text",
        "acknowledged_at": "timestamptz",
        "acknowledged_by": "uuid",
        "dismissed_at": "timestamptz",
        "dismissed_by": "uuid",
        "dismissed_reason": "text",
        "updated_at": "timestamptz default=now"
      }
    },
    "compliance_score_snapshots": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "period": "date not null",
        "overall_score": "numeric not null",
        "created_at": "timestamptz default=now"
      }
    },
    "compliance_dashboard_settings": {
      "columns": {
        "company_id": "uuid primary references companies(id)",
        "category_weights": "jsonb",
        "score_thresholds": "jsonb",
        "idle_vehicle_days": "int default=7",
        "incident_investigation_target_days": "int default=14",
        "pmi_warning_affects_score": "bool default=false",
        "show_low_severity_risks": "bool default=true",
        "driver_notes_aggregate_enabled": "bool default=false",
        "snapshot_frequency": "text default=weekly",
        "calculation_version": "text default=stage45_v1",
        "updated_at": "timestamptz default=now"
      }
    },
    "report_entry_hides": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "entity_type": "text not null",
        "entity_id": "text not null",
        "reason": "text",
        "hidden_by": "uuid",
        "created_at": "timestamptz default=now"
      }
    },
    "attendance_office_deletes": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "shift_id": "uuid not null references shifts(id)",
        "reason": "text",
        "deleted_by": "uuid",
        "created_at": "timestamptz default=now"
      }
    },
    "driver_compliance_records": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "driver_id": "uuid not null references profiles(id)",
        "compliance_type_id": "uuid not null",
        "reference_number": "text",
        "issue_date": "date",
        "expiry_date": "date",
        "status": "text default=valid",
        "office_notes": "text",
        "reminder_days": "int",
        "verified_by": "uuid",
        "verified_at": "timestamptz",
        "archived_at": "timestamptz",
        "created_by": "uuid not null",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "driver_compliance_history": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "record_id": "uuid not null references driver_compliance_records(id)",
        "driver_id": "uuid",
        "event_type": "text not null",
        "previous_status": "text",
        "new_status": "text",
        "actor_id": "uuid",
        "actor_name": "text",
        "notes": "text",
        "occurred_at": "timestamptz default=now"
      }
    },
    "compliance_evidence": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "record_id": "uuid not null references driver_compliance_records(id)",
        "driver_id": "uuid not null references profiles(id)",
        "storage_path": "text not null",
        "original_filename": "text not null",
        "mime_type": "text not null",
        "file_size_bytes": "int not null",
        "is_current": "bool default=true",
        "uploaded_by": "uuid not null",
        "uploaded_at": "timestamptz default=now"
      }
    },
    "compliance_types": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "type_key": "text",
        "name": "text not null",
        "description": "text",
        "is_builtin": "bool default=false",
        "requires_expiry": "bool default=true",
        "requires_evidence": "bool default=false",
        "reminder_days": "int default=30",
        "active": "bool default=true",
        "display_order": "int default=0",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "availability_types": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "type_key": "text not null",
        "name": "text not null",
        "pay_category": "text",
        "requires_approval": "bool default=true",
        "requires_attachment": "bool default=false",
        "counts_as_sickness": "bool default=false",
        "counts_against_holiday_allowance": "bool default=false",
        "is_builtin": "bool default=false",
        "active": "bool default=true",
        "display_order": "int default=0",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "driver_availability_requests": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "driver_id": "uuid not null references profiles(id)",
        "availability_type_id": "uuid not null references availability_types(id)",
        "start_at": "timestamptz not null",
        "end_at": "timestamptz not null",
        "all_day": "bool default=true",
        "driver_reason": "text",
        "office_notes": "text",
        "office_response": "text",
        "status": "text default=draft",
        "requested_by": "uuid not null",
        "reviewed_by": "uuid",
        "requested_at": "timestamptz default=now",
        "reviewed_at": "timestamptz",
        "approved_at": "timestamptz",
        "rejected_at": "timestamptz",
        "cancelled_at": "timestamptz",
        "archived_at": "timestamptz",
        "return_to_work_required": "bool default=false",
        "return_to_work_completed": "bool default=false",
        "return_to_work_driver_note_id": "uuid",
        "conflict_override_reason": "text",
        "has_conflict": "bool default=false",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "vehicle_document_types": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "type_key": "text not null",
        "name": "text not null",
        "description": "text",
        "requires_expiry": "bool default=true",
        "reminder_days": "int default=30",
        "is_builtin": "bool default=false",
        "active": "bool default=true",
        "display_order": "int default=0",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "vehicle_documents": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "vehicle_id": "uuid not null references vehicles(id)",
        "document_type_id": "uuid not null references vehicle_document_types(id)",
        "title": "text not null",
        "description": "text",
        "reference_number": "text",
        "issue_date": "date",
        "expiry_date": "date",
        "reminder_days": "int",
        "status": "text default=current",
        "visibility": "text default=office_only",
        "notes": "text",
        "current_version_id": "uuid",
        "archived_at": "timestamptz",
        "created_by": "uuid not null",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "vehicle_document_versions": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "document_id": "uuid not null references vehicle_documents(id)",
        "version_number": "int not null",
        "storage_path": "text not null",
        "original_filename": "text not null",
        "mime_type": "text not null",
        "file_size_bytes": "int not null",
        "is_current": "bool default=false",
        "uploaded_by": "uuid not null",
        "uploaded_at": "timestamptz default=now"
      }
    },
    "vehicle_document_history": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "document_id": "uuid not null references vehicle_documents(id)",
        "event_type": "text not null",
        "previous_status": "text",
        "new_status": "text",
        "actor_id": "uuid",
        "notes": "text",
        "occurred_at": "timestamptz default=now"
      }
    },
    "fleet_usage_alerts": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "alert_type": "text not null",
        "message": "text not null",
        "status": "text default=open",
        "detected_at": "timestamptz default=now",
        "vehicle_id": "uuid references vehicles(id)",
        "driver_id": "uuid",
        "related_mileage_history_id": "uuid",
        "related_event_id": "uuid",
        "related_check_id": "uuid",
        "acknowledged_at": "timestamptz",
        "acknowledged_by": "uuid",
        "updated_at": "timestamptz default=now"
      }
    },
    "driver_vehicle_notices": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "vehicle_id": "uuid not null references vehicles(id)",
        "availability_kind": "text default=vehicle_unavailable",
        "message": "text not null",
        "occurred_at": "timestamptz default=now",
        "created_at": "timestamptz default=now"
      }
    },
    "driver_availability_settings": {
      "columns": {
        "company_id": "uuid primary references companies(id)",
        "minimum_notice_days": "int default=7",
        "maximum_request_days": "int default=28",
        "allow_overlapping_requests": "bool default=false",
        "allow_driver_cancel_approved": "bool default=true",
        "require_reason": "bool default=true",
        "holiday_year_start_month": "int default=1",
        "holiday_year_start_day": "int default=1",
        "annual_holiday_allowance_days": "numeric",
        "conflict_behaviour": "text default=warning_only",
        "updated_at": "timestamptz default=now"
      }
    },
    "driver_holiday_allowances": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "driver_id": "uuid not null references profiles(id)",
        "holiday_year": "int not null",
        "entitlement_days": "numeric default=0",
        "carried_over_days": "numeric default=0",
        "used_days": "numeric default=0",
        "pending_days": "numeric default=0",
        "updated_at": "timestamptz default=now"
      }
    },
    "driver_availability_history": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "request_id": "uuid not null references driver_availability_requests(id)",
        "event_type": "text not null",
        "previous_status": "text",
        "new_status": "text",
        "actor_id": "uuid",
        "notes": "text",
        "source": "text",
        "occurred_at": "timestamptz default=now"
      }
    },
    "driver_availability_attachments": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "request_id": "uuid not null references driver_availability_requests(id)",
        "driver_id": "uuid not null references profiles(id)",
        "storage_path": "text not null",
        "original_filename": "text not null",
        "mime_type": "text not null",
        "file_size_bytes": "int not null",
        "uploaded_by": "uuid not null",
        "uploaded_at": "timestamptz default=now"
      }
    },
    "driver_note_categories": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "category_key": "text not null",
        "name": "text not null",
        "description": "text",
        "colour_hex": "text default=#64748B",
        "icon_key": "text default=folder",
        "is_builtin": "bool default=false",
        "active": "bool default=true",
        "display_order": "int default=0",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "driver_note_types": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "type_key": "text not null",
        "name": "text not null",
        "description": "text",
        "colour_hex": "text default=#64748B",
        "icon_key": "text default=note",
        "is_builtin": "bool default=false",
        "active": "bool default=true",
        "display_order": "int default=0",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "driver_notes": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "driver_id": "uuid not null references profiles(id)",
        "note_type_id": "uuid not null references driver_note_types(id)",
        "category_id": "uuid references driver_note_categories(id)",
        "title": "text not null",
        "body": "text",
        "priority": "text default=normal",
        "status": "text default=open",
        "meeting_date": "date",
        "meeting_time": "time",
        "meeting_location": "text",
        "meeting_attendees": "text[] default=[]",
        "meeting_outcome": "text",
        "meeting_next_action": "text",
        "follow_up_date": "date",
        "review_date": "date",
        "confidential": "bool default=true",
        "requires_follow_up": "bool default=false",
        "created_by": "uuid not null",
        "archived_at": "timestamptz",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    },
    "driver_note_history": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "note_id": "uuid not null references driver_notes(id)",
        "event_type": "text not null",
        "previous_status": "text",
        "new_status": "text",
        "actor_id": "uuid",
        "notes": "text",
        "occurred_at": "timestamptz default=now"
      }
    },
    "driver_note_attachments": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "note_id": "uuid not null references driver_notes(id)",
        "storage_path": "text not null",
        "original_filename": "text not null",
        "mime_type": "text not null",
        "file_size_bytes": "int not null",
        "is_current": "bool default=true",
        "uploaded_by": "uuid not null",
        "uploaded_at": "timestamptz default=now"
      }
    },
    "driver_review_scores": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "note_id": "uuid not null unique references driver_notes(id)",
        "attendance": "int",
        "timekeeping": "int",
        "conduct": "int",
        "customer_service": "int",
        "vehicle_care": "int",
        "overall_rating": "int",
        "created_at": "timestamptz default=now",
        "updated_at": "timestamptz default=now"
      }
    }
  }
}
)json";
} // namespace

// Returns the same object on each call, by reference and const, so a caller that wants to add to
// it takes a copy first, as Schema::standard does before merging in the policies. The value holds
// tables and buckets only, without row rules, so a schema built straight from it would have no
// policy on its tables. Malformed JSON raises the JSON library's parse error from the first call;
// the conversion to std::invalid_argument in Schema::fromDeclaration does not cover it, because
// the text is parsed before that function is entered.
const Json &standardSchemaDeclaration()
{
    // A function-local static is initialised once, on first use, even when several threads arrive
    // together, and it does not depend on the order in which other files' globals are set up. If
    // parsing throws, the static stays uninitialised and the next call tries again. Keep the
    // equals form: with this JSON library, brace initialisation can wrap the parsed object in a
    // one-element array, and the lookup of "tables" would then fail.
    static const Json declaration = Json::parse(kDeclaration);
    // The reference stays valid until the process shuts down, because it points at the static and
    // not at a temporary, so callers may hold on to it without copying.
    return declaration;
}

} // namespace localbackend
