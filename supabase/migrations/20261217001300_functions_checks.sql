-- Walkaround checks, defects and vehicle uses: what a driver submits from the vehicle and what the
-- office then does with it. Every function answers the id of the row it touched. A submission,
-- a reported defect and a started use carry the client's operation id: the same id again answers
-- the row the first call stored and stores nothing, so a retried request is never stored twice.

-- The caller acting in the workplace: any active member, with their role and the name their
-- records keep (empty when their profile has none).
create function private.checks_caller(
  p_company uuid,
  out user_id uuid, out company_id uuid, out role text, out name text)
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_membership public.company_memberships;
begin
  if auth.uid() is null then
    perform private.refuse('Not signed in.', '42501');
  end if;
  v_membership := private.caller_membership(p_company);
  if v_membership.company_id is null then
    perform private.refuse('Not a member of this workplace.', '42501');
  end if;
  user_id := auth.uid();
  company_id := v_membership.company_id;
  role := v_membership.role;
  select coalesce(p.display_name, '') into name from public.profiles p where p.id = auth.uid();
  name := coalesce(name, '');
end;
$$;

create function private.checks_office_caller(
  p_company uuid,
  out user_id uuid, out company_id uuid, out role text, out name text)
  language plpgsql stable security definer set search_path = ''
as $$
begin
  select c.user_id, c.company_id, c.role, c.name into user_id, company_id, role, name
  from private.checks_caller(p_company) c;
  if role is distinct from 'office' and role is distinct from 'admin' then
    perform private.refuse('Only office members can do this.', '42501');
  end if;
end;
$$;

-- Holds, until the calling transaction ends, the lock named by the texts: a second call for the
-- same thing (a retried submission, a second start on the same vehicle or by the same driver)
-- waits for the first and then sees what it stored. Taken in the texts' order, so two calls never
-- wait for each other.
create function private.checks_lock(p_names text[])
  returns void
  language plpgsql volatile set search_path = ''
as $$
declare
  v_name text;
begin
  for v_name in
    select distinct n from pg_catalog.unnest(p_names) n where n is not null order by n
  loop
    perform pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtextextended('checks:' || v_name, 0));
  end loop;
end;
$$;

-- One entry of a defect's history, written as the caller.
create function private.checks_defect_event(
  p_company uuid, p_defect uuid, p_type text, p_actor uuid, p_actor_name text,
  p_previous text default null, p_new text default null, p_notes text default null)
  returns void
  language sql security definer set search_path = ''
as $$
  insert into public.defect_events (company_id, defect_id, type, actor_user_id,
                                    actor_name_snapshot, occurred_at, previous_value, new_value,
                                    notes)
  values (p_company, p_defect, p_type, p_actor, p_actor_name, private.clock_now(), p_previous,
          p_new, p_notes);
$$;

-- The check of the workplace named by the call; a driver may touch only their own, the office any.
create function private.checks_own_check(p_check uuid, p_caller_user uuid, p_company uuid,
                                         p_role text)
  returns public.walkaround_checks
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_check public.walkaround_checks;
begin
  select * into v_check from public.walkaround_checks c
  where c.id = p_check and c.company_id = p_company;
  if v_check.id is null then
    perform private.refuse('Check not found.', 'P0002');
  end if;
  if v_check.driver_id is distinct from p_caller_user and p_role = 'driver' then
    perform private.refuse('This check is not yours.', '42501');
  end if;
  return v_check;
end;
$$;

-- The shift of the workplace named by the call; a driver may name only their own, the office any.
create function private.checks_own_shift(p_shift uuid, p_caller_user uuid, p_company uuid,
                                         p_role text)
  returns public.shifts
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_shift public.shifts;
begin
  select * into v_shift from public.shifts s where s.id = p_shift and s.company_id = p_company;
  if v_shift.id is null then
    perform private.refuse('Shift not found.', 'P0002');
  end if;
  if v_shift.driver_id is distinct from p_caller_user and p_role = 'driver' then
    perform private.refuse('This shift is not yours.', '42501');
  end if;
  return v_shift;
end;
$$;

-- The use of the workplace named by the call; a driver may touch only their own, the office any.
create function private.checks_own_usage(p_usage uuid, p_caller_user uuid, p_company uuid,
                                         p_role text)
  returns public.shift_vehicle_usage
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_usage public.shift_vehicle_usage;
begin
  select * into v_usage from public.shift_vehicle_usage u
  where u.id = p_usage and u.company_id = p_company;
  if v_usage.id is null then
    perform private.refuse('Vehicle usage not found.', 'P0002');
  end if;
  if v_usage.driver_id is distinct from p_caller_user and p_role = 'driver' then
    perform private.refuse('This vehicle usage is not yours.', '42501');
  end if;
  return v_usage;
end;
$$;

-- ---- walkaround checks

create function public.submit_walkaround(
  p_vehicle_id uuid default null,
  p_mileage numeric default null,
  p_status text default null,
  p_checklist_snapshot jsonb default null,
  p_started_at timestamptz default null,
  p_submitted_at timestamptz default null,
  p_duration_seconds integer default null,
  p_defect_notes text default null,
  p_shift_id uuid default null,
  p_shift_vehicle_usage_id uuid default null,
  p_client_operation_id text default null,
  p_driver_confirmation boolean default null,
  p_severity_by_item jsonb default null,
  p_fuel_level text default null,
  p_adblue_level text default null,
  p_template_id text default null,
  p_template_key text default null,
  p_template_version integer default null,
  p_mileage_override_reason text default null,
  p_mileage_override_confirmed boolean default null,
  p_company_id uuid default null)
  returns uuid
  language plpgsql security definer set search_path = ''
as $$
declare
  v_caller record;
  v_vehicle public.vehicles;
  v_check public.walkaround_checks;
  v_earlier uuid;
  v_items jsonb;
  v_item jsonb;
  v_defect uuid;
  v_now timestamptz := private.clock_now();
  v_lower boolean;
  v_confirmed boolean := coalesce(p_mileage_override_confirmed, false);
begin
  select * into v_caller from private.checks_caller(p_company_id);
  if coalesce(p_client_operation_id, '') <> '' then
    perform private.checks_lock(array[v_caller.company_id::text || ':' || p_client_operation_id]);
    select c.id into v_earlier from public.walkaround_checks c
    where c.client_operation_id = p_client_operation_id and c.company_id = v_caller.company_id
    limit 1;
    if v_earlier is not null then
      return v_earlier;
    end if;
  end if;
  select * into v_vehicle from public.vehicles v
  where v.id = p_vehicle_id and v.company_id = v_caller.company_id;
  if v_vehicle.id is null then
    perform private.refuse('Vehicle not found.', 'P0002');
  end if;
  if p_shift_id is not null then
    perform private.checks_own_shift(p_shift_id, v_caller.user_id, v_caller.company_id,
                                     v_caller.role);
  end if;
  if p_shift_vehicle_usage_id is not null then
    perform private.checks_own_usage(p_shift_vehicle_usage_id, v_caller.user_id,
                                     v_caller.company_id, v_caller.role);
  end if;
  -- The driver confirms what they submit; a failed item's notes travel on the item, and the
  -- severities named by item id set those of the defects raised.
  if p_driver_confirmation is false then
    perform private.refuse('A check is submitted only with the driver''s confirmation.', '22023');
  end if;
  if p_defect_notes is not null then
    perform private.refuse('Defect notes travel with each failed item.', '22023');
  end if;
  if p_severity_by_item is not null
     and (jsonb_typeof(p_severity_by_item) <> 'object'
          or exists (select 1 from jsonb_each(p_severity_by_item) e
                     where jsonb_typeof(e.value) <> 'string'
                        or e.value #>> '{}' not in ('minor', 'major', 'critical'))) then
    perform private.refuse('A defect''s severity is minor, major or critical.', '22023');
  end if;

  insert into public.walkaround_checks (
    company_id, vehicle_id, registration_snapshot, vehicle_snapshot, driver_id,
    driver_name_snapshot, mileage, started_at, submitted_at, status, checklist_snapshot,
    duration_seconds, shift_id, shift_vehicle_usage_id, template_id, template_key,
    template_version, fuel_level, adblue_level, tyre_tread_depths, client_operation_id)
  values (
    v_caller.company_id, v_vehicle.id, v_vehicle.registration, to_jsonb(v_vehicle),
    v_caller.user_id, v_caller.name, p_mileage, p_started_at, p_submitted_at, p_status,
    p_checklist_snapshot, p_duration_seconds, p_shift_id, p_shift_vehicle_usage_id,
    nullif(p_template_id, '')::uuid, p_template_key, p_template_version, p_fuel_level,
    p_adblue_level,
    case when jsonb_typeof(p_checklist_snapshot) = 'object'
              and p_checklist_snapshot ? 'tyreTreadDepths'
         then p_checklist_snapshot -> 'tyreTreadDepths' else '[]'::jsonb end,
    nullif(p_client_operation_id, ''))
  returning * into v_check;

  -- Every failed item of the snapshot becomes an open defect of the check, which is where the
  -- check's photos are then attached.
  v_items := case
    when jsonb_typeof(p_checklist_snapshot) = 'array' then p_checklist_snapshot
    when jsonb_typeof(p_checklist_snapshot) = 'object'
         and jsonb_typeof(p_checklist_snapshot -> 'items') = 'array'
      then p_checklist_snapshot -> 'items'
    else '[]'::jsonb end;
  for v_item in select e from jsonb_array_elements(v_items) e loop
    if jsonb_typeof(v_item) <> 'object'
       or coalesce(v_item ->> 'status', '') not in ('fault', 'defect')
       or jsonb_typeof(v_item -> 'status') <> 'string' then
      continue;
    end if;
    insert into public.defects (
      company_id, vehicle_id, vehicle_registration_snapshot, check_id, checklist_item_id,
      shift_id, reported_by_driver_id, reported_by_name_snapshot, category, description,
      driver_notes, severity, status, vehicle_status, reported_at)
    values (
      v_caller.company_id, v_vehicle.id, v_vehicle.registration, v_check.id, v_item ->> 'id',
      v_check.shift_id, v_caller.user_id, v_caller.name, v_item ->> 'section',
      v_item ->> 'title',
      nullif(btrim(case when jsonb_typeof(v_item -> 'defectNotes') = 'string'
                        then v_item ->> 'defectNotes' end, E' \t\n\r\f\v'), ''),
      coalesce(case when jsonb_typeof(v_item -> 'id') = 'string'
                    then p_severity_by_item ->> (v_item ->> 'id') end, 'minor'),
      'open', v_vehicle.operational_status, v_now)
    returning id into v_defect;
    perform private.checks_defect_event(v_caller.company_id, v_defect, 'created',
                                        v_caller.user_id, v_caller.name);
    update public.walkaround_checks c
    set defect_ids = coalesce(c.defect_ids, '{}') || v_defect
    where c.id = v_check.id;
  end loop;

  -- The submitted reading is the vehicle's newest: it goes into the vehicle's mileage history and
  -- becomes its latest mileage. One below the latest moves it only when the driver confirmed it
  -- (an odometer replaced); otherwise the history keeps it, flagged by the history's own alerts,
  -- and the vehicle keeps the higher reading.
  if p_mileage is not null then
    v_lower := v_vehicle.latest_mileage is not null and p_mileage < v_vehicle.latest_mileage;
    insert into public.vehicle_mileage_history (
      company_id, vehicle_id, driver_id, mileage, source, walkaround_check_id,
      shift_vehicle_usage_id, is_override, override_reason, recorded_at)
    values (
      v_caller.company_id, v_vehicle.id, v_caller.user_id, p_mileage, 'walkaround', v_check.id,
      v_check.shift_vehicle_usage_id, v_lower and v_confirmed,
      case when v_lower and v_confirmed then p_mileage_override_reason end, v_now);
    if not v_lower or v_confirmed then
      update public.vehicles v set latest_mileage = p_mileage, updated_at = v_now
      where v.id = v_vehicle.id and v.company_id = v_caller.company_id;
    end if;
  end if;

  if p_shift_vehicle_usage_id is not null then
    update public.shift_vehicle_usage u
    set walkaround_check_ids = coalesce(u.walkaround_check_ids, '{}') || v_check.id
    where u.id = p_shift_vehicle_usage_id and u.company_id = v_caller.company_id
      and not (v_check.id = any (coalesce(u.walkaround_check_ids, '{}')));
  end if;
  return v_check.id;
end;
$$;

create function public.update_check_office_note(
  p_check_id uuid default null,
  p_office_note text default null,
  p_company_id uuid default null)
  returns uuid
  language plpgsql security definer set search_path = ''
as $$
declare
  v_caller record;
  v_id uuid;
begin
  select * into v_caller from private.checks_office_caller(p_company_id);
  update public.walkaround_checks c
  set office_note = p_office_note, updated_at = private.clock_now()
  where c.id = p_check_id and c.company_id = v_caller.company_id
  returning c.id into v_id;
  if v_id is null then
    perform private.refuse('Check not found.', 'P0002');
  end if;
  return v_id;
end;
$$;

-- The readings go on the use's latest full check; without one, on a readings-only record.
create function public.attach_end_of_use_readings(
  p_usage_id uuid default null,
  p_end_mileage numeric default null,
  p_end_fuel_level text default null,
  p_end_adblue_level text default null,
  p_company_id uuid default null)
  returns uuid
  language plpgsql security definer set search_path = ''
as $$
declare
  v_caller record;
  v_usage public.shift_vehicle_usage;
  v_now timestamptz := private.clock_now();
  v_id uuid;
begin
  select * into v_caller from private.checks_caller(p_company_id);
  v_usage := private.checks_own_usage(p_usage_id, v_caller.user_id, v_caller.company_id,
                                      v_caller.role);
  perform private.fleet_raise_latest_mileage(v_caller.company_id, v_usage.vehicle_id,
                                             p_end_mileage);
  select c.id into v_id from public.walkaround_checks c
  where c.company_id = v_caller.company_id and c.shift_vehicle_usage_id = v_usage.id
    and c.status is distinct from 'draft'
    and c.template_key is distinct from 'operational_readings'
    and c.template_key is distinct from 'tyre_tread_readings'
  order by c.submitted_at desc nulls last, c.created_at, c.id
  limit 1;
  if v_id is not null then
    update public.walkaround_checks c
    set end_mileage = p_end_mileage, end_fuel_level = p_end_fuel_level,
        end_adblue_level = p_end_adblue_level, end_readings_at = v_now, updated_at = v_now
    where c.id = v_id;
    return v_id;
  end if;
  insert into public.walkaround_checks (
    company_id, vehicle_id, registration_snapshot, driver_id, driver_name_snapshot, mileage,
    started_at, submitted_at, status, checklist_snapshot, shift_id, shift_vehicle_usage_id,
    template_key, end_mileage, end_fuel_level, end_adblue_level, end_readings_at, updated_at)
  values (
    v_caller.company_id, v_usage.vehicle_id, v_usage.vehicle_registration_snapshot,
    v_usage.driver_id, v_usage.driver_name_snapshot, p_end_mileage, v_now, v_now, 'pass',
    '{"templateKey": "operational_readings", "items": []}', v_usage.shift_id, v_usage.id,
    'operational_readings', p_end_mileage, p_end_fuel_level, p_end_adblue_level, v_now, v_now)
  returning id into v_id;
  return v_id;
end;
$$;

-- ---- defects

create function public.report_defect(
  p_vehicle_id uuid default null,
  p_category text default null,
  p_description text default null,
  p_severity text default null,
  p_driver_notes text default null,
  p_check_id uuid default null,
  p_checklist_item_id text default null,
  p_shift_id uuid default null,
  p_shift_vehicle_usage_id uuid default null,
  p_client_operation_id text default null,
  p_company_id uuid default null)
  returns uuid
  language plpgsql security definer set search_path = ''
as $$
declare
  v_caller record;
  v_vehicle public.vehicles;
  v_id uuid;
begin
  select * into v_caller from private.checks_caller(p_company_id);
  if coalesce(p_client_operation_id, '') <> '' then
    perform private.checks_lock(array[v_caller.company_id::text || ':' || p_client_operation_id]);
    select d.id into v_id from public.defects d
    where d.client_operation_id = p_client_operation_id and d.company_id = v_caller.company_id
    limit 1;
    if v_id is not null then
      return v_id;
    end if;
  end if;
  select * into v_vehicle from public.vehicles v
  where v.id = p_vehicle_id and v.company_id = v_caller.company_id;
  if v_vehicle.id is null then
    perform private.refuse('Vehicle not found.', 'P0002');
  end if;
  if p_check_id is not null then
    perform private.checks_own_check(p_check_id, v_caller.user_id, v_caller.company_id,
                                     v_caller.role);
  end if;
  if p_shift_id is not null then
    perform private.checks_own_shift(p_shift_id, v_caller.user_id, v_caller.company_id,
                                     v_caller.role);
  end if;
  if p_shift_vehicle_usage_id is not null then
    perform private.checks_own_usage(p_shift_vehicle_usage_id, v_caller.user_id,
                                     v_caller.company_id, v_caller.role);
  end if;
  insert into public.defects (
    company_id, vehicle_id, vehicle_registration_snapshot, check_id, checklist_item_id, shift_id,
    reported_by_driver_id, reported_by_name_snapshot, category, description, driver_notes,
    severity, status, vehicle_status, reported_at, client_operation_id)
  values (
    v_caller.company_id, v_vehicle.id, v_vehicle.registration, p_check_id, p_checklist_item_id,
    p_shift_id, v_caller.user_id, v_caller.name, p_category, p_description, p_driver_notes,
    p_severity, 'open', v_vehicle.operational_status, private.clock_now(),
    nullif(p_client_operation_id, ''))
  returning id into v_id;
  perform private.checks_defect_event(v_caller.company_id, v_id, 'created', v_caller.user_id,
                                      v_caller.name);
  if p_check_id is not null then
    update public.walkaround_checks c
    set defect_ids = coalesce(c.defect_ids, '{}') || v_id
    where c.id = p_check_id and c.company_id = v_caller.company_id
      and not (v_id = any (coalesce(c.defect_ids, '{}')));
  end if;
  return v_id;
end;
$$;

create function public.register_defect_attachment(
  p_defect_id uuid default null,
  p_storage_path text default null,
  p_file_name text default null,
  p_content_type text default null,
  p_file_size bigint default null,
  p_check_id uuid default null,
  p_company_id uuid default null)
  returns uuid
  language plpgsql security definer set search_path = ''
as $$
declare
  v_caller record;
  v_defect public.defects;
  v_prefix text;
  v_id uuid;
begin
  select * into v_caller from private.checks_caller(p_company_id);
  select * into v_defect from public.defects d
  where d.id = p_defect_id and d.company_id = v_caller.company_id;
  if v_defect.id is null then
    perform private.refuse('Defect not found.', 'P0002');
  end if;
  -- The photo must sit in this defect's own folder of the workplace's storage.
  v_prefix := v_caller.company_id::text || '/defects/' || v_defect.id::text || '/';
  if p_storage_path is null or left(p_storage_path, length(v_prefix)) <> v_prefix then
    perform private.refuse('Storage path does not belong to this defect.', '42501');
  end if;
  if p_check_id is not null then
    perform private.checks_own_check(p_check_id, v_caller.user_id, v_caller.company_id,
                                     v_caller.role);
  end if;
  insert into public.defect_attachments (company_id, defect_id, check_id, storage_path, file_name,
                                         content_type, uploaded_by, uploaded_at)
  values (v_caller.company_id, v_defect.id, p_check_id, p_storage_path, p_file_name,
          p_content_type, v_caller.user_id, private.clock_now())
  returning id into v_id;
  update public.defects d
  set attachment_ids = coalesce(d.attachment_ids, '{}') || v_id
  where d.id = v_defect.id;
  perform private.checks_defect_event(v_caller.company_id, v_defect.id, 'attachment_added',
                                      v_caller.user_id, v_caller.name, null, p_file_name);
  return v_id;
end;
$$;

-- The office's defect, or the refusal when the workplace has no such defect.
create function private.checks_office_defect(p_defect uuid, p_company uuid)
  returns public.defects
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_defect public.defects;
begin
  select * into v_defect from public.defects d where d.id = p_defect and d.company_id = p_company;
  if v_defect.id is null then
    perform private.refuse('Defect not found.', 'P0002');
  end if;
  return v_defect;
end;
$$;

create function public.acknowledge_defect(
  p_defect_id uuid default null,
  p_company_id uuid default null)
  returns uuid
  language plpgsql security definer set search_path = ''
as $$
declare
  v_caller record;
  v_defect public.defects;
  v_now timestamptz := private.clock_now();
begin
  select * into v_caller from private.checks_office_caller(p_company_id);
  v_defect := private.checks_office_defect(p_defect_id, v_caller.company_id);
  update public.defects d
  set status = 'acknowledged', acknowledged_at = v_now, acknowledged_by = v_caller.user_id,
      updated_at = v_now
  where d.id = v_defect.id;
  perform private.checks_defect_event(v_caller.company_id, v_defect.id, 'acknowledged',
                                      v_caller.user_id, v_caller.name, v_defect.status,
                                      'acknowledged');
  return v_defect.id;
end;
$$;

-- A repaired defect keeps who repaired it and how; a closed one who closed it.
create function public.update_defect_status(
  p_defect_id uuid default null,
  p_status text default null,
  p_notes text default null,
  p_company_id uuid default null)
  returns uuid
  language plpgsql security definer set search_path = ''
as $$
declare
  v_caller record;
  v_defect public.defects;
  v_now timestamptz := private.clock_now();
begin
  select * into v_caller from private.checks_office_caller(p_company_id);
  v_defect := private.checks_office_defect(p_defect_id, v_caller.company_id);
  update public.defects d
  set status = p_status,
      updated_at = v_now,
      resolved_at = case when p_status = 'repaired' then v_now else d.resolved_at end,
      resolved_by = case when p_status = 'repaired' then v_caller.user_id else d.resolved_by end,
      resolution_notes = case when p_status = 'repaired' then p_notes else d.resolution_notes end,
      closed_at = case when p_status = 'closed' then v_now else d.closed_at end,
      closed_by = case when p_status = 'closed' then v_caller.user_id else d.closed_by end
  where d.id = v_defect.id;
  perform private.checks_defect_event(v_caller.company_id, v_defect.id, 'status_changed',
                                      v_caller.user_id, v_caller.name, v_defect.status, p_status,
                                      p_notes);
  return v_defect.id;
end;
$$;

create function public.update_defect_severity(
  p_defect_id uuid default null,
  p_severity text default null,
  p_company_id uuid default null)
  returns uuid
  language plpgsql security definer set search_path = ''
as $$
declare
  v_caller record;
  v_defect public.defects;
begin
  select * into v_caller from private.checks_office_caller(p_company_id);
  v_defect := private.checks_office_defect(p_defect_id, v_caller.company_id);
  update public.defects d set severity = p_severity, updated_at = private.clock_now()
  where d.id = v_defect.id;
  perform private.checks_defect_event(v_caller.company_id, v_defect.id, 'severity_changed',
                                      v_caller.user_id, v_caller.name, v_defect.severity,
                                      p_severity);
  return v_defect.id;
end;
$$;

create function public.assign_defect(
  p_defect_id uuid default null,
  p_assigned_to text default null,
  p_company_id uuid default null)
  returns uuid
  language plpgsql security definer set search_path = ''
as $$
declare
  v_caller record;
  v_defect public.defects;
begin
  select * into v_caller from private.checks_office_caller(p_company_id);
  v_defect := private.checks_office_defect(p_defect_id, v_caller.company_id);
  update public.defects d set assigned_to = p_assigned_to, updated_at = private.clock_now()
  where d.id = v_defect.id;
  perform private.checks_defect_event(v_caller.company_id, v_defect.id, 'assigned',
                                      v_caller.user_id, v_caller.name, v_defect.assigned_to,
                                      p_assigned_to);
  return v_defect.id;
end;
$$;

create function public.add_defect_note(
  p_defect_id uuid default null,
  p_note text default null,
  p_company_id uuid default null)
  returns uuid
  language plpgsql security definer set search_path = ''
as $$
declare
  v_caller record;
  v_defect public.defects;
begin
  select * into v_caller from private.checks_office_caller(p_company_id);
  v_defect := private.checks_office_defect(p_defect_id, v_caller.company_id);
  update public.defects d set office_notes = p_note, updated_at = private.clock_now()
  where d.id = v_defect.id;
  perform private.checks_defect_event(v_caller.company_id, v_defect.id, 'note_added',
                                      v_caller.user_id, v_caller.name, null, null, p_note);
  return v_defect.id;
end;
$$;

-- The vehicle follows the status set from its defect.
create function public.update_vehicle_status_on_defect(
  p_defect_id uuid default null,
  p_vehicle_status text default null,
  p_company_id uuid default null)
  returns uuid
  language plpgsql security definer set search_path = ''
as $$
declare
  v_caller record;
  v_defect public.defects;
  v_now timestamptz := private.clock_now();
begin
  select * into v_caller from private.checks_office_caller(p_company_id);
  v_defect := private.checks_office_defect(p_defect_id, v_caller.company_id);
  update public.defects d set vehicle_status = p_vehicle_status, updated_at = v_now
  where d.id = v_defect.id;
  perform private.checks_defect_event(v_caller.company_id, v_defect.id, 'vehicle_status_changed',
                                      v_caller.user_id, v_caller.name, v_defect.vehicle_status,
                                      p_vehicle_status);
  update public.vehicles v set operational_status = p_vehicle_status, updated_at = v_now
  where v.id = v_defect.vehicle_id and v.company_id = v_caller.company_id;
  return v_defect.id;
end;
$$;

-- ---- vehicle usage

-- A driver takes a vehicle for their own shift: never one out of service, a restricted one only
-- once they confirmed it, and never a second vehicle or one another driver has in use.
create function public.start_vehicle_usage(
  p_shift_id uuid default null,
  p_vehicle_id uuid default null,
  p_start_mileage numeric default null,
  p_acknowledge_restricted boolean default null,
  p_client_operation_id text default null,
  p_company_id uuid default null)
  returns uuid
  language plpgsql security definer set search_path = ''
as $$
declare
  v_caller record;
  v_shift public.shifts;
  v_vehicle public.vehicles;
  v_id uuid;
begin
  select * into v_caller from private.checks_caller(p_company_id);
  perform private.checks_lock(array[
    'usage-driver:' || v_caller.user_id::text, 'usage-vehicle:' || p_vehicle_id::text,
    v_caller.company_id::text || ':' || nullif(p_client_operation_id, '')]);
  if coalesce(p_client_operation_id, '') <> '' then
    select u.id into v_id from public.shift_vehicle_usage u
    where u.client_operation_id = p_client_operation_id and u.company_id = v_caller.company_id
    limit 1;
    if v_id is not null then
      return v_id;
    end if;
  end if;
  select * into v_shift from public.shifts s
  where s.id = p_shift_id and s.company_id = v_caller.company_id;
  if v_shift.id is null then
    perform private.refuse('Shift not found.', 'P0002');
  end if;
  if v_shift.driver_id is distinct from v_caller.user_id then
    perform private.refuse('You can only start vehicle usage on your own shift.', '42501');
  end if;
  select * into v_vehicle from public.vehicles v
  where v.id = p_vehicle_id and v.company_id = v_caller.company_id;
  if v_vehicle.id is null then
    perform private.refuse('Vehicle not found.', 'P0002');
  end if;
  if v_vehicle.operational_status = 'outOfService' then
    perform private.refuse('This vehicle is out of service and cannot be used.', 'P0001');
  end if;
  if v_vehicle.operational_status = 'restricted' and not coalesce(p_acknowledge_restricted, false)
  then
    perform private.refuse('This vehicle is restricted. Confirm before use.', 'P0001');
  end if;
  if exists (select 1 from public.shift_vehicle_usage u
             where u.driver_id = v_caller.user_id and u.status = 'active') then
    perform private.refuse('You already have a vehicle in use.', 'P0001');
  end if;
  if exists (select 1 from public.shift_vehicle_usage u
             where u.vehicle_id = v_vehicle.id and u.status = 'active') then
    perform private.refuse('This vehicle is already in use.', 'P0001');
  end if;
  insert into public.shift_vehicle_usage (
    company_id, shift_id, driver_id, vehicle_id, driver_name_snapshot,
    vehicle_registration_snapshot, started_at, start_mileage, status, client_operation_id)
  values (
    v_caller.company_id, v_shift.id, v_caller.user_id, v_vehicle.id, v_caller.name,
    v_vehicle.registration, private.clock_now(), p_start_mileage, 'active',
    nullif(p_client_operation_id, ''))
  returning id into v_id;
  perform private.fleet_raise_latest_mileage(v_caller.company_id, v_vehicle.id, p_start_mileage);
  return v_id;
end;
$$;

-- Ending a use that already ended answers it again and changes nothing.
create function public.end_vehicle_usage(
  p_usage_id uuid default null,
  p_end_mileage numeric default null,
  p_company_id uuid default null)
  returns uuid
  language plpgsql security definer set search_path = ''
as $$
declare
  v_caller record;
  v_usage public.shift_vehicle_usage;
  v_now timestamptz := private.clock_now();
begin
  select * into v_caller from private.checks_caller(p_company_id);
  v_usage := private.checks_own_usage(p_usage_id, v_caller.user_id, v_caller.company_id,
                                      v_caller.role);
  if v_usage.status is distinct from 'active' then
    return v_usage.id;
  end if;
  update public.shift_vehicle_usage u
  set status = 'completed', ended_at = v_now, end_mileage = p_end_mileage, updated_at = v_now
  where u.id = v_usage.id;
  perform private.fleet_raise_latest_mileage(v_caller.company_id, v_usage.vehicle_id,
                                             p_end_mileage);
  return v_usage.id;
end;
$$;

create function public.link_walkaround_to_usage(
  p_usage_id uuid default null,
  p_check_id uuid default null,
  p_company_id uuid default null)
  returns uuid
  language plpgsql security definer set search_path = ''
as $$
declare
  v_caller record;
  v_usage public.shift_vehicle_usage;
  v_check uuid;
begin
  select * into v_caller from private.checks_caller(p_company_id);
  v_usage := private.checks_own_usage(p_usage_id, v_caller.user_id, v_caller.company_id,
                                      v_caller.role);
  v_check := (private.checks_own_check(p_check_id, v_caller.user_id, v_caller.company_id,
                                       v_caller.role)).id;
  update public.shift_vehicle_usage u
  set walkaround_check_ids = coalesce(u.walkaround_check_ids, '{}') || v_check
  where u.id = v_usage.id and not (v_check = any (coalesce(u.walkaround_check_ids, '{}')));
  update public.walkaround_checks c set shift_vehicle_usage_id = v_usage.id where c.id = v_check;
  return v_usage.id;
end;
$$;

-- Answers the cancelled use, or null when there was none to cancel.
create function public.cancel_incomplete_vehicle_usage(
  p_usage_id uuid default null,
  p_company_id uuid default null)
  returns uuid
  language plpgsql security definer set search_path = ''
as $$
declare
  v_caller record;
  v_usage public.shift_vehicle_usage;
begin
  select * into v_caller from private.checks_caller(p_company_id);
  if p_usage_id is null then
    return null;
  end if;
  v_usage := private.checks_own_usage(p_usage_id, v_caller.user_id, v_caller.company_id,
                                      v_caller.role);
  -- A use whose check went through is a real use of the vehicle, not an abandoned start.
  if v_usage.status is distinct from 'active'
     or coalesce(cardinality(v_usage.walkaround_check_ids), 0) > 0 then
    return null;
  end if;
  update public.shift_vehicle_usage u
  set status = 'cancelled', updated_at = private.clock_now()
  where u.id = v_usage.id;
  return v_usage.id;
end;
$$;

-- A use left open on the vehicle (its driver never ended it) is ended now; null when none is open.
create function public.close_abandoned_vehicle_usage_for_plimsorra(
  p_vehicle_id uuid default null,
  p_end_mileage numeric default null,
  p_company_id uuid default null)
  returns uuid
  language plpgsql security definer set search_path = ''
as $$
declare
  v_caller record;
  v_id uuid;
  v_now timestamptz := private.clock_now();
begin
  select * into v_caller from private.checks_caller(p_company_id);
  select u.id into v_id from public.shift_vehicle_usage u
  where u.vehicle_id = p_vehicle_id and u.company_id = v_caller.company_id
    and u.status = 'active'
  order by u.created_at, u.id
  limit 1;
  if v_id is null then
    return null;
  end if;
  update public.shift_vehicle_usage u
  set status = 'completed', ended_at = v_now, end_mileage = p_end_mileage, updated_at = v_now
  where u.id = v_id;
  perform private.fleet_raise_latest_mileage(v_caller.company_id, p_vehicle_id, p_end_mileage);
  return v_id;
end;
$$;

revoke all on function private.checks_caller(uuid) from public;
revoke all on function private.checks_office_caller(uuid) from public;
revoke all on function private.checks_lock(text[]) from public;
revoke all on function private.checks_defect_event(uuid, uuid, text, uuid, text, text, text, text)
  from public;
revoke all on function private.checks_office_defect(uuid, uuid) from public;
revoke all on function private.checks_own_usage(uuid, uuid, uuid, text) from public;
revoke all on function private.checks_own_check(uuid, uuid, uuid, text) from public;
revoke all on function private.checks_own_shift(uuid, uuid, uuid, text) from public;

revoke all on function public.submit_walkaround(uuid, numeric, text, jsonb, timestamptz,
  timestamptz, integer, text, uuid, uuid, text, boolean, jsonb, text, text, text, text, integer,
  text, boolean, uuid) from public, anon;
revoke all on function public.update_check_office_note(uuid, text, uuid) from public, anon;
revoke all on function public.attach_end_of_use_readings(uuid, numeric, text, text, uuid)
  from public, anon;
revoke all on function public.report_defect(uuid, text, text, text, text, uuid, text, uuid, uuid,
  text, uuid) from public, anon;
revoke all on function public.register_defect_attachment(uuid, text, text, text, bigint, uuid,
  uuid) from public, anon;
revoke all on function public.acknowledge_defect(uuid, uuid) from public, anon;
revoke all on function public.update_defect_status(uuid, text, text, uuid) from public, anon;
revoke all on function public.update_defect_severity(uuid, text, uuid) from public, anon;
revoke all on function public.assign_defect(uuid, text, uuid) from public, anon;
revoke all on function public.add_defect_note(uuid, text, uuid) from public, anon;
revoke all on function public.update_vehicle_status_on_defect(uuid, text, uuid) from public, anon;
revoke all on function public.start_vehicle_usage(uuid, uuid, numeric, boolean, text, uuid)
  from public, anon;
revoke all on function public.end_vehicle_usage(uuid, numeric, uuid) from public, anon;
revoke all on function public.link_walkaround_to_usage(uuid, uuid, uuid) from public, anon;
revoke all on function public.cancel_incomplete_vehicle_usage(uuid, uuid) from public, anon;
revoke all on function public.close_abandoned_vehicle_usage_for_plimsorra(uuid, numeric, uuid)
  from public, anon;

grant execute on function public.submit_walkaround(uuid, numeric, text, jsonb, timestamptz,
  timestamptz, integer, text, uuid, uuid, text, boolean, jsonb, text, text, text, text, integer,
  text, boolean, uuid) to authenticated;
grant execute on function public.update_check_office_note(uuid, text, uuid) to authenticated;
grant execute on function public.attach_end_of_use_readings(uuid, numeric, text, text, uuid)
  to authenticated;
grant execute on function public.report_defect(uuid, text, text, text, text, uuid, text, uuid,
  uuid, text, uuid) to authenticated;
grant execute on function public.register_defect_attachment(uuid, text, text, text, bigint, uuid,
  uuid) to authenticated;
grant execute on function public.acknowledge_defect(uuid, uuid) to authenticated;
grant execute on function public.update_defect_status(uuid, text, text, uuid) to authenticated;
grant execute on function public.update_defect_severity(uuid, text, uuid) to authenticated;
grant execute on function public.assign_defect(uuid, text, uuid) to authenticated;
grant execute on function public.add_defect_note(uuid, text, uuid) to authenticated;
grant execute on function public.update_vehicle_status_on_defect(uuid, text, uuid)
  to authenticated;
grant execute on function public.start_vehicle_usage(uuid, uuid, numeric, boolean, text, uuid)
  to authenticated;
grant execute on function public.end_vehicle_usage(uuid, numeric, uuid) to authenticated;
grant execute on function public.link_walkaround_to_usage(uuid, uuid, uuid) to authenticated;
grant execute on function public.cancel_incomplete_vehicle_usage(uuid, uuid) to authenticated;
grant execute on function public.close_abandoned_vehicle_usage_for_plimsorra(uuid, numeric, uuid)
  to authenticated;
