-- Written by scripts/hosted-sql from the local backend's declarations
-- (localbackend/schema_declaration.cpp and localbackend/row_policies.cpp): change those and
-- run it again; a test fails while this file and the declarations disagree.

-- What the row rules ask of the caller, answered from the memberships. They run as their owner so
-- that reading the memberships is not itself filtered by the memberships' own rules, and they are
-- kept out of the REST API's schema so that no one calls them as server functions.
create schema private;
grant usage on schema private to anon, authenticated, service_role;

-- An active member of the workplace. A membership without an answer on being active counts as
-- active, as it always has in the app.
create function private.is_member(p_company uuid) returns boolean
  language sql stable security definer set search_path = ''
as $$
  select exists (
    select 1 from public.company_memberships m
    where m.company_id = p_company and m.user_id = (select auth.uid())
      and coalesce(m.is_active, true))
$$;

-- An active member who works in the workplace's office: by role, or given office access.
create function private.is_office(p_company uuid) returns boolean
  language sql stable security definer set search_path = ''
as $$
  select exists (
    select 1 from public.company_memberships m
    where m.company_id = p_company and m.user_id = (select auth.uid())
      and coalesce(m.is_active, true)
      and (m.role = 'office' or coalesce(m.office_access, false)))
$$;

-- A user with a membership (active or not) of a workplace the caller is an active member of.
create function private.is_colleague(p_user uuid) returns boolean
  language sql stable security definer set search_path = ''
as $$
  select exists (
    select 1 from public.company_memberships theirs
    join public.company_memberships mine on mine.company_id = theirs.company_id
    where theirs.user_id = p_user and mine.user_id = (select auth.uid())
      and coalesce(mine.is_active, true))
$$;

-- The same, in a workplace where the caller works in the office.
create function private.is_office_colleague(p_user uuid) returns boolean
  language sql stable security definer set search_path = ''
as $$
  select exists (
    select 1 from public.company_memberships theirs
    join public.company_memberships mine on mine.company_id = theirs.company_id
    where theirs.user_id = p_user and mine.user_id = (select auth.uid())
      and coalesce(mine.is_active, true)
      and (mine.role = 'office' or coalesce(mine.office_access, false)))
$$;

-- One header of the request being answered, as the REST layer hands them to the database; null
-- outside a request or when the header was not sent.
create function private.request_header(p_name text) returns text
  language sql stable set search_path = ''
as $$
  select nullif(current_setting('request.headers', true), '')::json ->> lower(p_name)
$$;

revoke all on all functions in schema private from public;
grant execute on all functions in schema private to anon, authenticated, service_role;

-- Every table's rules. Policies of one command are permissive: a row passes when any passes.

alter table public.companies enable row level security;
create policy "select when member(id)" on public.companies
  for select to anon, authenticated
  using (private.is_member(id));
create policy "update when office(id)" on public.companies
  for update to anon, authenticated
  using (private.is_office(id))
  with check (private.is_office(id));

alter table public.profiles enable row level security;
create policy "select when self(id) or office_colleague(id)" on public.profiles
  for select to anon, authenticated
  using (id = (select auth.uid()) or private.is_office_colleague(id));
create policy "insert when self(id)" on public.profiles
  for insert to anon, authenticated
  with check (id = (select auth.uid()));
create policy "update when self(id) or office_colleague(id)" on public.profiles
  for update to anon, authenticated
  using (id = (select auth.uid()) or private.is_office_colleague(id))
  with check (id = (select auth.uid()) or private.is_office_colleague(id));

alter table public.company_memberships enable row level security;
create policy "select when self(user_id)" on public.company_memberships
  for select to anon, authenticated
  using (user_id = (select auth.uid()));
create policy "all when office(company_id)" on public.company_memberships
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.company_user_profiles enable row level security;
create policy "select when office(company_id) or self(user_id)" on public.company_user_profiles
  for select to anon, authenticated
  using (private.is_office(company_id) or user_id = (select auth.uid()));
create policy "all when office(company_id)" on public.company_user_profiles
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.driver_invites enable row level security;
create policy "all when office(company_id)" on public.driver_invites
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.office_notification_settings enable row level security;
create policy "select when member(company_id)" on public.office_notification_settings
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.office_notification_settings
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.notification_outbox enable row level security;
create policy "all when office(company_id)" on public.notification_outbox
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.office_driver_broadcasts enable row level security;
create policy "select when member(company_id)" on public.office_driver_broadcasts
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.office_driver_broadcasts
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.announcement_categories enable row level security;
create policy "select when member(company_id)" on public.announcement_categories
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.announcement_categories
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.announcements enable row level security;
create policy "select when member(company_id)" on public.announcements
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.announcements
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.announcement_versions enable row level security;
create policy "select when member(company_id)" on public.announcement_versions
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.announcement_versions
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.announcement_recipient_scopes enable row level security;
create policy "select when member(company_id)" on public.announcement_recipient_scopes
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.announcement_recipient_scopes
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.announcement_attachments enable row level security;
create policy "select when member(company_id)" on public.announcement_attachments
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.announcement_attachments
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.announcement_receipts enable row level security;
create policy "select when member(company_id) and self(driver_id)" on public.announcement_receipts
  for select to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "insert when member(company_id) and self(driver_id)" on public.announcement_receipts
  for insert to anon, authenticated
  with check (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "update when member(company_id) and self(driver_id)" on public.announcement_receipts
  for update to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()))
  with check (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "all when office(company_id)" on public.announcement_receipts
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.depots enable row level security;
create policy "select when member(company_id)" on public.depots
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.depots
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.vehicles enable row level security;
create policy "select when member(company_id)" on public.vehicles
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.vehicles
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.vehicle_maintenance_items enable row level security;
create policy "select when member(company_id)" on public.vehicle_maintenance_items
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.vehicle_maintenance_items
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.vehicle_maintenance_completions enable row level security;
create policy "all when office(company_id)" on public.vehicle_maintenance_completions
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.pmi_completions enable row level security;
create policy "all when office(company_id)" on public.pmi_completions
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.external_repair_providers enable row level security;
create policy "all when office(company_id)" on public.external_repair_providers
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.vehicle_repairs enable row level security;
create policy "all when office(company_id)" on public.vehicle_repairs
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.maintenance_settings enable row level security;
create policy "select when member(company_id)" on public.maintenance_settings
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.maintenance_settings
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.incident_types enable row level security;
create policy "select when member(company_id)" on public.incident_types
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.incident_types
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.incidents enable row level security;
create policy "select when member(company_id)" on public.incidents
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "insert when member(company_id)" on public.incidents
  for insert to anon, authenticated
  with check (private.is_member(company_id));
create policy "all when office(company_id)" on public.incidents
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.incident_notes enable row level security;
create policy "select when member(company_id)" on public.incident_notes
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "insert when member(company_id)" on public.incident_notes
  for insert to anon, authenticated
  with check (private.is_member(company_id));
create policy "all when office(company_id)" on public.incident_notes
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.incident_attachments enable row level security;
create policy "select when member(company_id) and self(driver_id)" on public.incident_attachments
  for select to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "all when office(company_id)" on public.incident_attachments
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.incident_witnesses enable row level security;
create policy "select when member(company_id) and self(driver_id)" on public.incident_witnesses
  for select to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "all when office(company_id)" on public.incident_witnesses
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.incident_third_parties enable row level security;
create policy "select when member(company_id) and self(driver_id)" on public.incident_third_parties
  for select to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "all when office(company_id)" on public.incident_third_parties
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.incident_history enable row level security;
create policy "select when member(company_id) and self(driver_id)" on public.incident_history
  for select to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "all when office(company_id)" on public.incident_history
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.fleet_usage_events enable row level security;
create policy "select when member(company_id)" on public.fleet_usage_events
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "insert when member(company_id) and self(driver_id)" on public.fleet_usage_events
  for insert to anon, authenticated
  with check (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "all when office(company_id)" on public.fleet_usage_events
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.vehicle_mileage_history enable row level security;
create policy "select when member(company_id)" on public.vehicle_mileage_history
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "insert when member(company_id)" on public.vehicle_mileage_history
  for insert to anon, authenticated
  with check (private.is_member(company_id));
create policy "all when office(company_id)" on public.vehicle_mileage_history
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.driver_vehicle_jobs enable row level security;
create policy "select when member(company_id) and self(driver_id)" on public.driver_vehicle_jobs
  for select to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "all when office(company_id)" on public.driver_vehicle_jobs
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.rota_weeks enable row level security;
create policy "select when member(company_id)" on public.rota_weeks
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.rota_weeks
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.shift_templates enable row level security;
create policy "select when member(company_id)" on public.shift_templates
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.shift_templates
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.shifts enable row level security;
create policy "select when member(company_id) and self(driver_id)" on public.shifts
  for select to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "all when office(company_id)" on public.shifts
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.shift_vehicle_usage enable row level security;
create policy "select when member(company_id)" on public.shift_vehicle_usage
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "insert when member(company_id) and self(driver_id)" on public.shift_vehicle_usage
  for insert to anon, authenticated
  with check (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "update when member(company_id) and self(driver_id)" on public.shift_vehicle_usage
  for update to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()))
  with check (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "all when office(company_id)" on public.shift_vehicle_usage
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.walkaround_checks enable row level security;
create policy "select when member(company_id)" on public.walkaround_checks
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "insert when member(company_id) and self(driver_id)" on public.walkaround_checks
  for insert to anon, authenticated
  with check (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "update when member(company_id) and self(driver_id)" on public.walkaround_checks
  for update to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()))
  with check (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "all when office(company_id)" on public.walkaround_checks
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.defects enable row level security;
create policy "select when member(company_id)" on public.defects
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "insert when member(company_id)" on public.defects
  for insert to anon, authenticated
  with check (private.is_member(company_id));
create policy "all when office(company_id)" on public.defects
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.defect_events enable row level security;
create policy "select when member(company_id)" on public.defect_events
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "insert when member(company_id)" on public.defect_events
  for insert to anon, authenticated
  with check (private.is_member(company_id));
create policy "all when office(company_id)" on public.defect_events
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.defect_attachments enable row level security;
create policy "select when member(company_id)" on public.defect_attachments
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "insert when member(company_id)" on public.defect_attachments
  for insert to anon, authenticated
  with check (private.is_member(company_id));
create policy "all when office(company_id)" on public.defect_attachments
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.company_devices enable row level security;
create policy "select when member(company_id) or known(device_identifier)" on public.company_devices
  for select to anon, authenticated
  using (private.is_member(company_id) or device_identifier = private.request_header('x-device-identifier'));
create policy "all when office(company_id)" on public.company_devices
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.device_setup_codes enable row level security;
create policy "all when office(company_id)" on public.device_setup_codes
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.device_tokens enable row level security;
create policy "select when office(company_id)" on public.device_tokens
  for select to anon, authenticated
  using (private.is_office(company_id));
create policy "all when member(company_id) and self(user_id)" on public.device_tokens
  for all to anon, authenticated
  using (private.is_member(company_id) and user_id = (select auth.uid()))
  with check (private.is_member(company_id) and user_id = (select auth.uid()));

alter table public.depot_verification_zones enable row level security;
create policy "select when member(company_id)" on public.depot_verification_zones
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.depot_verification_zones
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.company_checklist_templates enable row level security;
create policy "select when member(company_id)" on public.company_checklist_templates
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.company_checklist_templates
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.job_clock_out_zones enable row level security;
create policy "select when member(company_id)" on public.job_clock_out_zones
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.job_clock_out_zones
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.depot_devices enable row level security;
create policy "select when member(company_id)" on public.depot_devices
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.depot_devices
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.attendance enable row level security;
create policy "select when member(company_id) and self(driver_id)" on public.attendance
  for select to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "insert when member(company_id) and self(driver_id)" on public.attendance
  for insert to anon, authenticated
  with check (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "update when member(company_id) and self(driver_id)" on public.attendance
  for update to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()))
  with check (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "all when office(company_id)" on public.attendance
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.late_clock_out_reasons enable row level security;
create policy "select when member(company_id)" on public.late_clock_out_reasons
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.late_clock_out_reasons
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.presence_evidence enable row level security;
create policy "select when member(company_id) and self(driver_id)" on public.presence_evidence
  for select to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "insert when member(company_id) and self(driver_id)" on public.presence_evidence
  for insert to anon, authenticated
  with check (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "all when office(company_id)" on public.presence_evidence
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.company_documents enable row level security;
create policy "select when member(company_id)" on public.company_documents
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.company_documents
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.document_assignments enable row level security;
create policy "select when member(company_id)" on public.document_assignments
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.document_assignments
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.document_receipts enable row level security;
create policy "select when member(company_id) and self(driver_id)" on public.document_receipts
  for select to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "insert when member(company_id) and self(driver_id)" on public.document_receipts
  for insert to anon, authenticated
  with check (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "update when member(company_id) and self(driver_id)" on public.document_receipts
  for update to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()))
  with check (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "all when office(company_id)" on public.document_receipts
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.shift_note_presets enable row level security;
create policy "select when member(company_id)" on public.shift_note_presets
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.shift_note_presets
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.alerts enable row level security;
create policy "select when member(company_id) and self(driver_id)" on public.alerts
  for select to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "all when office(company_id)" on public.alerts
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.driver_notifications enable row level security;
create policy "select when member(company_id) and self(user_id)" on public.driver_notifications
  for select to anon, authenticated
  using (private.is_member(company_id) and user_id = (select auth.uid()));
create policy "update when member(company_id) and self(user_id)" on public.driver_notifications
  for update to anon, authenticated
  using (private.is_member(company_id) and user_id = (select auth.uid()))
  with check (private.is_member(company_id) and user_id = (select auth.uid()));
create policy "all when office(company_id)" on public.driver_notifications
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.driver_notification_preferences enable row level security;
create policy "select when office(company_id)" on public.driver_notification_preferences
  for select to anon, authenticated
  using (private.is_office(company_id));
create policy "all when member(company_id) and self(user_id)" on public.driver_notification_preferences
  for all to anon, authenticated
  using (private.is_member(company_id) and user_id = (select auth.uid()))
  with check (private.is_member(company_id) and user_id = (select auth.uid()));

alter table public.work_availability_offers enable row level security;
create policy "select when member(company_id) and self(driver_id)" on public.work_availability_offers
  for select to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "insert when member(company_id) and self(driver_id)" on public.work_availability_offers
  for insert to anon, authenticated
  with check (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "update when member(company_id) and self(driver_id)" on public.work_availability_offers
  for update to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()))
  with check (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "all when office(company_id)" on public.work_availability_offers
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.compliance_risks enable row level security;
create policy "all when office(company_id)" on public.compliance_risks
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.compliance_score_snapshots enable row level security;
create policy "all when office(company_id)" on public.compliance_score_snapshots
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.compliance_dashboard_settings enable row level security;
create policy "all when office(company_id)" on public.compliance_dashboard_settings
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.report_entry_hides enable row level security;
create policy "all when office(company_id)" on public.report_entry_hides
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.attendance_office_deletes enable row level security;
create policy "all when office(company_id)" on public.attendance_office_deletes
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.driver_compliance_records enable row level security;
create policy "select when member(company_id) and self(driver_id)" on public.driver_compliance_records
  for select to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "all when office(company_id)" on public.driver_compliance_records
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.driver_compliance_history enable row level security;
create policy "select when member(company_id) and self(driver_id)" on public.driver_compliance_history
  for select to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "all when office(company_id)" on public.driver_compliance_history
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.compliance_evidence enable row level security;
create policy "select when member(company_id) and self(driver_id)" on public.compliance_evidence
  for select to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "all when office(company_id)" on public.compliance_evidence
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.compliance_types enable row level security;
create policy "select when member(company_id)" on public.compliance_types
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.compliance_types
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.availability_types enable row level security;
create policy "select when member(company_id)" on public.availability_types
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.availability_types
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.driver_availability_requests enable row level security;
create policy "select when member(company_id) and self(driver_id)" on public.driver_availability_requests
  for select to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "insert when member(company_id) and self(driver_id)" on public.driver_availability_requests
  for insert to anon, authenticated
  with check (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "update when member(company_id) and self(driver_id)" on public.driver_availability_requests
  for update to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()))
  with check (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "all when office(company_id)" on public.driver_availability_requests
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.vehicle_document_types enable row level security;
create policy "select when member(company_id)" on public.vehicle_document_types
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.vehicle_document_types
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.vehicle_documents enable row level security;
create policy "all when office(company_id)" on public.vehicle_documents
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.vehicle_document_versions enable row level security;
create policy "all when office(company_id)" on public.vehicle_document_versions
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.vehicle_document_history enable row level security;
create policy "all when office(company_id)" on public.vehicle_document_history
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.fleet_usage_alerts enable row level security;
create policy "all when office(company_id)" on public.fleet_usage_alerts
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.driver_vehicle_notices enable row level security;
create policy "select when member(company_id)" on public.driver_vehicle_notices
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.driver_vehicle_notices
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.driver_availability_settings enable row level security;
create policy "select when member(company_id)" on public.driver_availability_settings
  for select to anon, authenticated
  using (private.is_member(company_id));
create policy "all when office(company_id)" on public.driver_availability_settings
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.driver_holiday_allowances enable row level security;
create policy "select when member(company_id) and self(driver_id)" on public.driver_holiday_allowances
  for select to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "all when office(company_id)" on public.driver_holiday_allowances
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.driver_availability_history enable row level security;
create policy "all when office(company_id)" on public.driver_availability_history
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.driver_availability_attachments enable row level security;
create policy "select when member(company_id) and self(driver_id)" on public.driver_availability_attachments
  for select to anon, authenticated
  using (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "insert when member(company_id) and self(driver_id)" on public.driver_availability_attachments
  for insert to anon, authenticated
  with check (private.is_member(company_id) and driver_id = (select auth.uid()));
create policy "all when office(company_id)" on public.driver_availability_attachments
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.driver_note_categories enable row level security;
create policy "all when office(company_id)" on public.driver_note_categories
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.driver_note_types enable row level security;
create policy "all when office(company_id)" on public.driver_note_types
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.driver_notes enable row level security;
create policy "all when office(company_id)" on public.driver_notes
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.driver_note_history enable row level security;
create policy "all when office(company_id)" on public.driver_note_history
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.driver_note_attachments enable row level security;
create policy "all when office(company_id)" on public.driver_note_attachments
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));

alter table public.driver_review_scores enable row level security;
create policy "all when office(company_id)" on public.driver_review_scores
  for all to anon, authenticated
  using (private.is_office(company_id))
  with check (private.is_office(company_id));
