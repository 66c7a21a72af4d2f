-- Incident reports: a driver drafts and submits their own, the office investigates, notes, moves
-- and archives them. The office sees every report of the workplace, a driver only their own.

-- The incident as the caller may see it, or the refusal when the workplace has none they may see.
create function private.incidents_visible(p_company uuid, p_incident uuid)
  returns public.incidents
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_incident public.incidents;
begin
  select * into v_incident from public.incidents i
  where i.id = p_incident and i.company_id = p_company
    and (private.caller_holds_office_role(p_company) or i.reported_by = auth.uid());
  if v_incident.id is null then
    perform private.refuse('Incident not found.', 'P0002');
  end if;
  return v_incident;
end;
$$;

-- One entry of the incident's history, kept beside the reporting driver so they can read it.
create function private.incidents_record_event(
  p_incident public.incidents, p_event text, p_previous text, p_new text, p_notes text)
  returns void
  language sql security definer set search_path = ''
as $$
  insert into public.incident_history (company_id, incident_id, driver_id, event_type,
                                       previous_status, new_status, actor_id, notes, occurred_at)
  values (p_incident.company_id, p_incident.id, p_incident.reported_by, p_event, p_previous,
          p_new, auth.uid(), p_notes, private.clock_now())
$$;

-- A workplace starts with the built-in types, made on its first read.
create function public.list_incident_types(
  p_include_inactive boolean default false,
  p_company_id uuid default null)
  returns setof public.incident_types
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id);
begin
  if not exists (select 1 from public.incident_types t where t.company_id = v_company) then
    insert into public.incident_types (company_id, type_key, name, is_builtin, display_order)
    values (v_company, 'collision', 'Collision', true, 0),
           (v_company, 'near_miss', 'Near miss', true, 1),
           (v_company, 'injury', 'Injury', true, 2),
           (v_company, 'vehicle_damage', 'Vehicle damage', true, 3),
           (v_company, 'other', 'Other', true, 4);
  end if;
  return query
    select * from public.incident_types t
    where t.company_id = v_company
      and (coalesce(p_include_inactive, false) or coalesce(t.active, true))
    order by t.created_at, t.display_order, t.id;
end;
$$;

-- The window is the moment it happened: from inclusive, to exclusive.
create function public.list_incidents(
  p_driver_id uuid default null,
  p_vehicle_id uuid default null,
  p_status text default null,
  p_incident_type_id uuid default null,
  p_from timestamptz default null,
  p_to timestamptz default null,
  p_depot_id uuid default null,
  p_include_archived boolean default false,
  p_company_id uuid default null)
  returns setof public.incidents
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id);
  v_office boolean := private.caller_holds_office_role(v_company);
begin
  return query
    select * from public.incidents i
    where i.company_id = v_company
      and (v_office or i.reported_by = auth.uid())
      and (coalesce(p_include_archived, false) or i.archived_at is null)
      and (p_driver_id is null or i.reported_by = p_driver_id)
      and (p_vehicle_id is null or i.vehicle_id = p_vehicle_id)
      and (p_status is null or i.status = p_status)
      and (p_incident_type_id is null or i.incident_type_id = p_incident_type_id)
      and (p_from is null or i.occurred_at >= p_from)
      and (p_to is null or i.occurred_at < p_to)
    order by i.created_at, i.id;
end;
$$;

-- A draft without an id is a new report of the caller; with one, the caller's own draft. The
-- parameters the report form sends but the report does not keep are taken and left unused.
create function public.upsert_incident(
  p_id uuid default null,
  p_incident_type_id uuid default null,
  p_occurred_at timestamptz default null,
  p_vehicle_id uuid default null,
  p_shift_id uuid default null,
  p_location_description text default null,
  p_latitude numeric default null,
  p_longitude numeric default null,
  p_location_accuracy numeric default null,
  p_location_captured_at timestamptz default null,
  p_description text default null,
  p_weather text default null,
  p_road_conditions text default null,
  p_speed_kmh numeric default null,
  p_emergency_services_attended boolean default null,
  p_passengers_involved boolean default null,
  p_injuries_description text default null,
  p_immediate_actions text default null,
  p_office_notes text default null,
  p_status text default null,
  p_company_id uuid default null)
  returns public.incidents
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id);
  v_incident public.incidents;
begin
  if p_incident_type_id is null then
    perform private.refuse('An incident type is required.', '23502');
  end if;
  if not exists (select 1 from public.incident_types t
                 where t.id = p_incident_type_id and t.company_id = v_company) then
    perform private.refuse('Incident type not found.', 'P0002');
  end if;
  -- A report is written as a draft and sent by submit_incident; it keeps no position or speed, and
  -- its office notes are the office's to write.
  if p_status is not null and p_status <> 'draft' then
    perform private.refuse('An incident is saved as a draft; submit it to send it.', '22023');
  end if;
  if p_latitude is not null or p_longitude is not null or p_location_accuracy is not null
     or p_location_captured_at is not null or p_speed_kmh is not null then
    perform private.refuse('An incident report keeps no position or speed.', '22023');
  end if;
  if p_office_notes is not null then
    perform private.refuse('Office notes are written by the office.', '22023');
  end if;
  perform private.require_caller_record(v_company, 'vehicles', p_vehicle_id, null,
                                        'Vehicle not found.');
  perform private.require_caller_record(v_company, 'shifts', p_shift_id, 'driver_id',
                                        'Shift not found.', 'This shift is not yours.');
  if p_id is null then
    insert into public.incidents (
      company_id, reported_by, status, incident_type_id, occurred_at, vehicle_id, shift_id,
      location_description, description, weather, road_conditions, emergency_services_attended,
      passengers_involved, injuries_description, immediate_actions)
    values (
      v_company, auth.uid(), 'draft', p_incident_type_id, p_occurred_at, p_vehicle_id, p_shift_id,
      p_location_description, p_description, p_weather, p_road_conditions,
      p_emergency_services_attended, p_passengers_involved, p_injuries_description,
      p_immediate_actions)
    returning * into v_incident;
    return v_incident;
  end if;
  v_incident := private.incidents_visible(v_company, p_id);
  if v_incident.reported_by is distinct from auth.uid()
     or v_incident.status is distinct from 'draft' then
    perform private.refuse('Only your own draft can be changed.', '42501');
  end if;
  update public.incidents i
  set incident_type_id = p_incident_type_id, occurred_at = p_occurred_at,
      vehicle_id = p_vehicle_id, shift_id = p_shift_id, location_description = p_location_description, description = p_description,
      weather = p_weather, road_conditions = p_road_conditions,
      emergency_services_attended = p_emergency_services_attended,
      passengers_involved = p_passengers_involved, injuries_description = p_injuries_description,
      immediate_actions = p_immediate_actions, updated_at = private.clock_now()
  where i.id = v_incident.id
  returning * into v_incident;
  return v_incident;
end;
$$;

create function public.submit_incident(
  p_incident_id uuid default null,
  p_company_id uuid default null)
  returns public.incidents
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'driver');
  v_incident public.incidents;
begin
  v_incident := private.incidents_visible(v_company, p_incident_id);
  if v_incident.reported_by is distinct from auth.uid() then
    perform private.refuse('Only your own report can be submitted.', '42501');
  end if;
  update public.incidents i set status = 'submitted', updated_at = private.clock_now()
  where i.id = v_incident.id
  returning * into v_incident;
  return v_incident;
end;
$$;

-- A resolved or closed incident keeps when; the office's notes replace the earlier ones only when
-- given.
create function public.update_incident_status(
  p_incident_id uuid default null,
  p_status text default null,
  p_notes text default null,
  p_company_id uuid default null)
  returns public.incidents
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_before public.incidents;
  v_after public.incidents;
  v_now timestamptz := private.clock_now();
begin
  v_before := private.incidents_visible(v_company, p_incident_id);
  update public.incidents i
  set status = p_status,
      resolved_at = case when p_status = 'resolved' then v_now else i.resolved_at end,
      closed_at = case when p_status = 'closed' then v_now else i.closed_at end,
      office_notes = coalesce(p_notes, i.office_notes),
      updated_at = v_now
  where i.id = v_before.id
  returning * into v_after;
  perform private.incidents_record_event(v_after, 'status_changed', v_before.status, p_status,
                                         p_notes);
  return v_after;
end;
$$;

create function public.archive_incident(
  p_incident_id uuid default null,
  p_company_id uuid default null)
  returns public.incidents
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_before public.incidents;
  v_after public.incidents;
  v_now timestamptz := private.clock_now();
begin
  v_before := private.incidents_visible(v_company, p_incident_id);
  update public.incidents i set status = 'archived', archived_at = v_now, updated_at = v_now
  where i.id = v_before.id
  returning * into v_after;
  perform private.incidents_record_event(v_after, 'archived', v_before.status, 'archived', null);
  return v_after;
end;
$$;

create function public.add_incident_note(
  p_incident_id uuid default null,
  p_body text default null,
  p_is_investigation_note boolean default true,
  p_company_id uuid default null)
  returns public.incident_notes
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_incident public.incidents;
  v_note public.incident_notes;
begin
  v_incident := private.incidents_visible(v_company, p_incident_id);
  insert into public.incident_notes (company_id, incident_id, author_id, body,
                                     is_investigation_note)
  values (v_company, v_incident.id, auth.uid(), p_body, p_is_investigation_note)
  returning * into v_note;
  perform private.incidents_record_event(v_incident, 'note_added', null, null, v_note.body);
  return v_note;
end;
$$;

-- Each list below is for whoever may see the incident itself.
create function public.list_incident_notes(
  p_incident_id uuid default null,
  p_company_id uuid default null)
  returns setof public.incident_notes
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id);
  v_incident public.incidents := private.incidents_visible(v_company, p_incident_id);
begin
  return query
    select * from public.incident_notes n
    where n.company_id = v_company and n.incident_id = v_incident.id
    order by n.created_at, n.id;
end;
$$;

create function public.list_incident_history(
  p_incident_id uuid default null,
  p_company_id uuid default null)
  returns setof public.incident_history
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id);
  v_incident public.incidents := private.incidents_visible(v_company, p_incident_id);
begin
  return query
    select * from public.incident_history h
    where h.company_id = v_company and h.incident_id = v_incident.id
    order by h.occurred_at, h.id;
end;
$$;

create function public.list_incident_third_parties(
  p_incident_id uuid default null,
  p_company_id uuid default null)
  returns setof public.incident_third_parties
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id);
  v_incident public.incidents := private.incidents_visible(v_company, p_incident_id);
begin
  return query
    select * from public.incident_third_parties t
    where t.company_id = v_company and t.incident_id = v_incident.id
    order by t.created_at, t.id;
end;
$$;

create function public.list_incident_witnesses(
  p_incident_id uuid default null,
  p_company_id uuid default null)
  returns setof public.incident_witnesses
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id);
  v_incident public.incidents := private.incidents_visible(v_company, p_incident_id);
begin
  return query
    select * from public.incident_witnesses w
    where w.company_id = v_company and w.incident_id = v_incident.id
    order by w.created_at, w.id;
end;
$$;

create function public.list_incident_attachments(
  p_incident_id uuid default null,
  p_company_id uuid default null)
  returns setof public.incident_attachments
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id);
  v_incident public.incidents := private.incidents_visible(v_company, p_incident_id);
begin
  return query
    select * from public.incident_attachments a
    where a.company_id = v_company and a.incident_id = v_incident.id
    order by a.uploaded_at, a.id;
end;
$$;

-- Counts over every report of the workplace, archived ones included; "this month" is the UTC
-- month of now. The window the app sends is not applied.
create function public.get_incident_dashboard_summary(
  p_from timestamptz default null,
  p_to timestamptz default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_month text := to_char(private.clock_now() at time zone 'UTC', 'YYYY-MM');
begin
  return (
    select jsonb_build_object(
      'open', count(*) filter (where i.status in ('submitted', 'under_review', 'open')),
      'under_investigation',
        count(*) filter (where i.status in ('investigation', 'under_investigation')),
      'awaiting_information', count(*) filter (where i.status = 'awaiting_information'),
      'resolved', count(*) filter (where i.status = 'resolved'),
      'closed', count(*) filter (where i.status = 'closed'),
      'this_month', count(*) filter (
        where to_char(i.occurred_at at time zone 'UTC', 'YYYY-MM') = v_month),
      'near_miss_count', count(*) filter (where exists (
        select 1 from public.incident_types t
        where t.id = i.incident_type_id and t.company_id = v_company
          and t.type_key = 'near_miss')),
      'injury_count', count(*) filter (where i.injuries_description is not null))
    from public.incidents i
    where i.company_id = v_company);
end;
$$;

revoke all on function private.incidents_visible(uuid, uuid) from public;
revoke all on function private.incidents_record_event(public.incidents, text, text, text, text)
  from public;

revoke all on function public.list_incident_types(boolean, uuid) from public, anon;
revoke all on function public.list_incidents(uuid, uuid, text, uuid, timestamptz, timestamptz,
  uuid, boolean, uuid) from public, anon;
revoke all on function public.upsert_incident(uuid, uuid, timestamptz, uuid, uuid, text, numeric,
  numeric, numeric, timestamptz, text, text, text, numeric, boolean, boolean, text, text, text,
  text, uuid) from public, anon;
revoke all on function public.submit_incident(uuid, uuid) from public, anon;
revoke all on function public.update_incident_status(uuid, text, text, uuid) from public, anon;
revoke all on function public.archive_incident(uuid, uuid) from public, anon;
revoke all on function public.add_incident_note(uuid, text, boolean, uuid) from public, anon;
revoke all on function public.list_incident_notes(uuid, uuid) from public, anon;
revoke all on function public.list_incident_history(uuid, uuid) from public, anon;
revoke all on function public.list_incident_third_parties(uuid, uuid) from public, anon;
revoke all on function public.list_incident_witnesses(uuid, uuid) from public, anon;
revoke all on function public.list_incident_attachments(uuid, uuid) from public, anon;
revoke all on function public.get_incident_dashboard_summary(timestamptz, timestamptz, uuid)
  from public, anon;

grant execute on function public.list_incident_types(boolean, uuid) to authenticated;
grant execute on function public.list_incidents(uuid, uuid, text, uuid, timestamptz, timestamptz,
  uuid, boolean, uuid) to authenticated;
grant execute on function public.upsert_incident(uuid, uuid, timestamptz, uuid, uuid, text,
  numeric, numeric, numeric, timestamptz, text, text, text, numeric, boolean, boolean, text, text,
  text, text, uuid) to authenticated;
grant execute on function public.submit_incident(uuid, uuid) to authenticated;
grant execute on function public.update_incident_status(uuid, text, text, uuid) to authenticated;
grant execute on function public.archive_incident(uuid, uuid) to authenticated;
grant execute on function public.add_incident_note(uuid, text, boolean, uuid) to authenticated;
grant execute on function public.list_incident_notes(uuid, uuid) to authenticated;
grant execute on function public.list_incident_history(uuid, uuid) to authenticated;
grant execute on function public.list_incident_third_parties(uuid, uuid) to authenticated;
grant execute on function public.list_incident_witnesses(uuid, uuid) to authenticated;
grant execute on function public.list_incident_attachments(uuid, uuid) to authenticated;
grant execute on function public.get_incident_dashboard_summary(timestamptz, timestamptz, uuid)
  to authenticated;
