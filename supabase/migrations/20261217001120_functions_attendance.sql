-- Attendance: a driver's arrival verified against the depot's fence, manual check-in and
-- check-out, the geofence's clock-out, presence evidence, and the office's adjustments and
-- overtime decisions. The backend's own clock decides windows and lateness: the phone's clock and
-- reported times are the driver's to set.

create function private.attendance_require_caller() returns uuid
  language plpgsql stable set search_path = ''
as $$
begin
  if auth.uid() is null then
    perform private.refuse('Authentication required.', '42501');
  end if;
  return auth.uid();
end;
$$;

-- The caller's role in the company, when they hold an active membership there.
create function private.attendance_role(p_company uuid) returns text
  language sql stable security definer set search_path = ''
as $$
  select m.role from public.company_memberships m
  where m.company_id = p_company and m.user_id = auth.uid() and coalesce(m.is_active, true)
  limit 1
$$;

-- The caller's own shift; another driver's shift is not found.
create function private.attendance_own_shift(p_shift uuid) returns public.shifts
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_shift public.shifts;
begin
  perform private.attendance_require_caller();
  select * into v_shift from public.shifts s where s.id = p_shift;
  if not found or v_shift.driver_id is distinct from auth.uid() then
    perform private.refuse('Shift not found.', 'P0002');
  end if;
  return v_shift;
end;
$$;

create function private.attendance_require_enabled(p_company uuid) returns void
  language plpgsql stable security definer set search_path = ''
as $$
begin
  if exists (select 1 from public.companies c
             where c.id = p_company and not coalesce(c.attendance_enabled, true)) then
    perform private.refuse('Attendance is not enabled.', 'P0001');
  end if;
end;
$$;

-- The shift's record, or a new expected one made from the shift (not stored yet).
create function private.attendance_record_for(p_shift public.shifts) returns public.attendance
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_record public.attendance;
  v_depot public.depots;
begin
  select * into v_record from public.attendance a where a.shift_id = p_shift.id;
  if found then
    return v_record;
  end if;
  select * into v_depot from public.depots d where d.id = p_shift.depot_id;
  v_record := jsonb_populate_record(null::public.attendance, jsonb_build_object(
    'office_adjusted', false, 'break_minutes', 0, 'evidence_ids', '{}'::text[]));
  v_record.shift_id := p_shift.id;
  v_record.company_id := p_shift.company_id;
  v_record.driver_id := p_shift.driver_id;
  v_record.driver_name_snapshot := p_shift.driver_name_snapshot;
  v_record.depot_id := p_shift.depot_id;
  v_record.depot_name_snapshot
    := case when v_depot.id is null then p_shift.depot_name_snapshot else v_depot.name end;
  v_record.scheduled_start := p_shift.scheduled_start;
  v_record.scheduled_end := p_shift.scheduled_end;
  v_record.status := 'expected';
  return v_record;
end;
$$;

-- Stores the record, stamped now: a new one is inserted with the table's defaults for what it
-- leaves out, a stored one replaced.
create function private.attendance_store(p_record public.attendance) returns public.attendance
  language plpgsql security definer set search_path = ''
as $$
declare
  v_stored public.attendance;
begin
  p_record.updated_at := private.clock_now();
  if exists (select 1 from public.attendance a where a.shift_id = p_record.shift_id) then
    update public.attendance a set
      (company_id, driver_id, driver_name_snapshot, depot_id, depot_name_snapshot,
       scheduled_start, scheduled_end, actual_start, actual_end, status, check_in_method,
       check_out_method, start_latitude, start_longitude, start_accuracy_metres, end_latitude,
       end_longitude, end_accuracy_metres, start_device_platform, end_device_platform,
       manual_start_reason, manual_end_reason, overtime_status, overtime_reason_key,
       overtime_details, overtime_requested_end, overtime_decided_at, overtime_decided_by,
       overtime_decision_note, office_adjusted, adjusted_by, adjustment_reason, updated_at)
      = (p_record.company_id, p_record.driver_id, p_record.driver_name_snapshot,
         p_record.depot_id, p_record.depot_name_snapshot, p_record.scheduled_start,
         p_record.scheduled_end, p_record.actual_start, p_record.actual_end, p_record.status,
         p_record.check_in_method, p_record.check_out_method, p_record.start_latitude,
         p_record.start_longitude, p_record.start_accuracy_metres, p_record.end_latitude,
         p_record.end_longitude, p_record.end_accuracy_metres, p_record.start_device_platform,
         p_record.end_device_platform, p_record.manual_start_reason, p_record.manual_end_reason,
         p_record.overtime_status, p_record.overtime_reason_key, p_record.overtime_details,
         p_record.overtime_requested_end, p_record.overtime_decided_at,
         p_record.overtime_decided_by, p_record.overtime_decision_note, p_record.office_adjusted,
         p_record.adjusted_by, p_record.adjustment_reason, p_record.updated_at)
    where a.shift_id = p_record.shift_id
    returning * into v_stored;
  else
    if p_record.created_at is null then
      p_record.created_at := private.clock_now();
    end if;
    insert into public.attendance select p_record.* returning * into v_stored;
  end if;
  return v_stored;
end;
$$;

-- An instant as the stored rows spell it, for the alerts' cause keys.
create function private.attendance_instant_text(p_instant timestamptz) returns text
  language sql stable set search_path = ''
as $$
  select to_jsonb(p_instant) #>> '{}'
$$;

-- Metres between two points on the earth, by the haversine.
create function private.attendance_distance(
  p_latitude1 double precision, p_longitude1 double precision,
  p_latitude2 double precision, p_longitude2 double precision)
  returns double precision
  language plpgsql immutable set search_path = ''
as $$
declare
  v_to_radians double precision := pi() / 180.0;
  v_phi double precision := (p_latitude2 - p_latitude1) * v_to_radians;
  v_lambda double precision := (p_longitude2 - p_longitude1) * v_to_radians;
  v_h double precision;
begin
  v_h := power(sin(v_phi / 2), 2)
    + cos(p_latitude1 * v_to_radians) * cos(p_latitude2 * v_to_radians)
      * power(sin(v_lambda / 2), 2);
  return 2 * atan2(sqrt(v_h), sqrt(1 - v_h)) * 6371000.0;
end;
$$;

-- Whether the point lies in the fence: a polygon of at least three vertices (or within its
-- tolerance of an edge), or a circle about the fence's point. The fix's accuracy widens either,
-- by at most 50 m.
create function private.attendance_fence_contains(
  p_fence jsonb, p_latitude double precision, p_longitude double precision,
  p_accuracy double precision)
  returns boolean
  language plpgsql immutable set search_path = ''
as $$
declare
  v_allowance double precision := least(greatest(p_accuracy, 0), 50);
  v_lat double precision[];
  v_lon double precision[];
  v_count integer;
  v_inside boolean := false;
  v_nearest double precision := 'Infinity';
  v_to_radians double precision := pi() / 180.0;
  v_earth double precision := 6371000.0;
  i integer;
  j integer;
  ax double precision;
  ay double precision;
  bx double precision;
  by_ double precision;
  dx double precision;
  dy double precision;
  v_length double precision;
  t double precision;
begin
  if p_fence ->> 'geofence_type' = 'polygon' then
    select coalesce(array_agg((v ->> 'latitude')::double precision order by n), '{}'),
           coalesce(array_agg((v ->> 'longitude')::double precision order by n), '{}')
    into v_lat, v_lon
    from jsonb_array_elements(case when jsonb_typeof(p_fence -> 'geofence_polygon') = 'array'
                                   then p_fence -> 'geofence_polygon' else '[]' end)
           with ordinality as points(v, n)
    where jsonb_typeof(v -> 'latitude') = 'number' and jsonb_typeof(v -> 'longitude') = 'number';
    v_count := cardinality(v_lat);
    if v_count < 3 then
      return false;
    end if;
    j := v_count;
    for i in 1 .. v_count loop
      if (v_lat[i] > p_latitude) <> (v_lat[j] > p_latitude)
         and p_longitude < (v_lon[j] - v_lon[i]) * (p_latitude - v_lat[i]) / (v_lat[j] - v_lat[i])
                           + v_lon[i] then
        v_inside := not v_inside;
      end if;
      j := i;
    end loop;
    if v_inside then
      return true;
    end if;
    -- The nearest edge, on a plane about the point.
    for i in 1 .. v_count loop
      j := i % v_count + 1;
      ax := (v_lon[i] - p_longitude) * v_to_radians * v_earth * cos(p_latitude * v_to_radians);
      ay := (v_lat[i] - p_latitude) * v_to_radians * v_earth;
      bx := (v_lon[j] - p_longitude) * v_to_radians * v_earth * cos(p_latitude * v_to_radians);
      by_ := (v_lat[j] - p_latitude) * v_to_radians * v_earth;
      dx := bx - ax;
      dy := by_ - ay;
      v_length := dx * dx + dy * dy;
      t := case when v_length = 0 then 0
                else least(greatest(-(ax * dx + ay * dy) / v_length, 0), 1) end;
      v_nearest := least(v_nearest, sqrt(power(ax + t * dx, 2) + power(ay + t * dy, 2)));
    end loop;
    return v_nearest <= coalesce((p_fence ->> 'geofence_tolerance_metres')::double precision, 20)
                        + v_allowance;
  end if;
  return private.attendance_distance(
           coalesce((p_fence ->> 'latitude')::double precision, 0),
           coalesce((p_fence ->> 'longitude')::double precision, 0), p_latitude, p_longitude)
         <= coalesce((p_fence ->> 'geofence_radius_metres')::double precision, 150) + v_allowance;
end;
$$;

-- The depot's active clock-in zones decide when it has any active zone; otherwise its own fence.
create function private.attendance_arrival_inside(
  p_depot public.depots, p_latitude double precision, p_longitude double precision,
  p_accuracy double precision)
  returns boolean
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_zone public.depot_verification_zones;
  v_any_zone boolean := false;
begin
  for v_zone in
    select * from public.depot_verification_zones z
    where z.depot_id = p_depot.id and coalesce(z.active, true)
    order by z.created_at, z.id
  loop
    v_any_zone := true;
    if v_zone.attendance_use is distinct from 'clock_out'
       and private.attendance_fence_contains(to_jsonb(v_zone), p_latitude, p_longitude,
                                             p_accuracy) then
      return true;
    end if;
  end loop;
  return not v_any_zone
    and private.attendance_fence_contains(to_jsonb(p_depot), p_latitude, p_longitude, p_accuracy);
end;
$$;

create function public.verify_arrival(
  p_shift_id uuid default null,
  p_latitude numeric default null,
  p_longitude numeric default null,
  p_accuracy_metres numeric default null,
  p_platform text default null,
  p_source_event_id text default null,
  p_detected_at timestamptz default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_shift public.shifts;
  v_company public.companies;
  v_existing public.attendance;
  v_depot public.depots;
  v_record public.attendance;
  v_now timestamptz := private.clock_now();
  v_accuracy numeric := coalesce(p_accuracy_metres, 0);
  v_detected_at timestamptz;
  v_opens timestamptz;
  v_closes timestamptz;
  v_depot_name text;
  v_distance double precision;
  v_who text;
  v_answer jsonb;
begin
  perform private.attendance_require_caller();
  select * into v_shift from public.shifts s where s.id = p_shift_id;
  if not found or v_shift.driver_id is distinct from auth.uid() then
    perform private.refuse('Shift not found.', 'P0002');
  end if;
  select * into v_company from public.companies c where c.id = v_shift.company_id;
  if not coalesce(v_company.attendance_enabled, true) then
    perform private.refuse('Attendance is not enabled.', 'P0001');
  end if;

  select * into v_existing from public.attendance a where a.shift_id = p_shift_id;
  if v_existing.actual_start is not null then
    return jsonb_build_object(
      'status', 'already_checked_in',
      'message', 'You have already checked in for this shift.',
      'attendance', to_jsonb(v_existing));
  end if;
  if p_latitude is null or p_longitude is null or abs(p_latitude) > 90
     or abs(p_longitude) > 180 then
    return jsonb_build_object('status', 'invalid_location',
                              'message', 'Your location could not be read. Try again.');
  end if;
  if v_accuracy > 100 then
    return jsonb_build_object(
      'status', 'poor_accuracy',
      'message', 'Location accuracy is not good enough. Move to an open area and try again.');
  end if;
  select * into v_depot from public.depots d where d.id = v_shift.depot_id;
  if not found then
    return jsonb_build_object('status', 'not_eligible',
                              'message', 'This shift has no depot to arrive at.');
  end if;

  -- The detection time is kept as the arrival only when plausible: a little before the call,
  -- never after it.
  v_detected_at := case
    when p_detected_at is not null and p_detected_at <= v_now
         and p_detected_at >= v_now - interval '2 minutes' then p_detected_at
    else v_now end;
  v_opens := v_shift.scheduled_start - make_interval(mins => coalesce(
    v_depot.clock_in_early_minutes, v_company.early_arrival_window_minutes, 30));
  v_closes := case when v_depot.clock_in_late_minutes is null then v_shift.scheduled_end
                   else v_shift.scheduled_start + make_interval(mins => v_depot.clock_in_late_minutes)
              end;
  if v_now < v_opens or v_now > v_closes then
    return jsonb_build_object(
      'status', 'not_eligible',
      'message', 'This shift is not within the arrival verification window.');
  end if;

  v_depot_name := coalesce(v_depot.name, '');
  v_distance := private.attendance_distance(
    coalesce(v_depot.latitude, 0)::double precision, coalesce(v_depot.longitude, 0)::double precision,
    p_latitude::double precision, p_longitude::double precision);
  if not private.attendance_arrival_inside(v_depot, p_latitude::double precision,
                                           p_longitude::double precision,
                                           v_accuracy::double precision) then
    v_answer := jsonb_build_object(
      'status', 'outside_geofence',
      'message', 'You are not currently within the depot attendance area.');
    -- The call may come from a region event in the background, where nobody reads the answer:
    -- the inbox asks once per shift for the arrival to be confirmed by hand.
    if not private.has_notice(auth.uid(), 'attendanceManualRequired', p_shift_id) then
      perform private.notify_driver(
        v_shift.company_id, auth.uid(), 'attendanceManualRequired', p_shift_id,
        'Confirm your arrival',
        'Your arrival at ' || v_depot_name
          || ' could not be verified automatically. Confirm it in the app.');
    end if;
  else
    if v_existing.shift_id is null then
      v_record := private.attendance_record_for(v_shift);
      v_record.depot_name_snapshot := v_depot_name;
    else
      v_record := v_existing;
    end if;
    v_record.actual_start := v_detected_at;
    v_record.status := case
      when v_now > v_shift.scheduled_start
                   + make_interval(mins => coalesce(v_depot.attendance_grace_minutes, 10))
      then 'late' else 'arrived' end;
    v_record.check_in_method := 'geofence';
    v_record.start_latitude := p_latitude;
    v_record.start_longitude := p_longitude;
    v_record.start_accuracy_metres := v_accuracy;
    v_record.start_device_platform := p_platform;
    v_record := private.attendance_store(v_record);
    if v_record.status = 'late' then
      v_who := coalesce(nullif(btrim(v_shift.driver_name_snapshot), ''), 'The driver');
      perform private.raise_alert_once(v_shift.company_id, 'driverLate:' || p_shift_id,
        jsonb_build_object(
          'type', 'driverLate', 'alert_type', 'driverLate', 'severity', 'warning',
          'driver_id', auth.uid(), 'driver_name_snapshot', v_shift.driver_name_snapshot,
          'shift_id', p_shift_id, 'depot_id', v_shift.depot_id,
          'scheduled_start', v_shift.scheduled_start,
          'title', v_who || ' arrived late',
          'message', v_who || ' arrived at ' || v_depot_name || ' after the '
            || private.company_clock_text(v_shift.company_id, v_shift.scheduled_start)
            || ' start.'));
    end if;
    perform private.notify_driver(
      v_shift.company_id, auth.uid(), 'attendanceCheckedIn', p_shift_id, 'Checked in',
      'You were checked in at ' || v_depot_name || ' at '
        || private.company_clock_text(v_shift.company_id, v_detected_at) || '.');
    v_answer := jsonb_build_object(
      'status', 'checked_in',
      'message', 'Arrival verified at ' || v_depot_name || '.',
      'attendance', to_jsonb(v_record));
  end if;
  -- Through text, so that the number keeps every digit the computation gave.
  return v_answer || jsonb_build_object(
    'distance_metres', v_distance::text::jsonb,
    'geofence_radius_metres', coalesce(v_depot.geofence_radius_metres, 150),
    'depot_name', v_depot_name);
end;
$$;

-- The office may approve a different finish than the one asked for.
create function public.decide_attendance_overtime(
  p_shift_id uuid default null,
  p_approve boolean default null,
  p_note text default null,
  p_approved_end timestamptz default null)
  returns public.attendance
  language plpgsql security definer set search_path = ''
as $$
declare
  v_record public.attendance;
  v_approve boolean := coalesce(p_approve, false);
begin
  perform private.attendance_require_caller();
  select * into v_record from public.attendance a where a.shift_id = p_shift_id;
  if not found then
    perform private.refuse('Attendance record not found.', 'P0002');
  end if;
  if private.attendance_role(v_record.company_id) is distinct from 'office' then
    perform private.refuse('permission denied for attendance', '42501');
  end if;
  v_record.overtime_status := case when v_approve then 'approved' else 'declined' end;
  v_record.overtime_decided_at := private.clock_now();
  v_record.overtime_decided_by := auth.uid();
  v_record.overtime_decision_note := p_note;
  if v_approve and p_approved_end is not null then
    v_record.overtime_requested_end := p_approved_end;
  end if;
  return private.attendance_store(v_record);
end;
$$;

-- Evidence is kept once per source event: a repeated submission answers the one kept.
create function public.submit_presence_evidence(
  p_depot_id uuid default null,
  p_method text default null,
  p_detected_at timestamptz default null,
  p_latitude numeric default null,
  p_longitude numeric default null,
  p_accuracy_metres numeric default null,
  p_platform text default null,
  p_confidence text default null,
  p_source_event_id text default null)
  returns public.presence_evidence
  language plpgsql security definer set search_path = ''
as $$
declare
  v_depot public.depots;
  v_evidence public.presence_evidence;
begin
  perform private.attendance_require_caller();
  select * into v_depot from public.depots d where d.id = p_depot_id;
  if not found then
    perform private.refuse('Depot not found.', 'P0002');
  end if;
  if private.attendance_role(v_depot.company_id) is null then
    perform private.refuse('permission denied for presence evidence', '42501');
  end if;
  -- Only the depot's own device may vouch for presence there.
  if p_method = 'depotDevice' then
    perform private.refuse('Depot-device presence is server-only', '42501');
  end if;
  select * into v_evidence from public.presence_evidence e
  where e.company_id = v_depot.company_id
    and coalesce(e.source_event_id, '') = coalesce(p_source_event_id, '')
  order by e.created_at, e.id
  limit 1;
  if found then
    -- The event is kept once: a colleague's is neither answered nor taken over.
    if v_evidence.driver_id is distinct from auth.uid() then
      perform private.refuse('This presence event is not yours.', '42501');
    end if;
    return v_evidence;
  end if;
  insert into public.presence_evidence (
    company_id, driver_id, depot_id, method, detected_at, latitude, longitude, accuracy_metres,
    device_platform, confidence, source_event_id)
  values (
    v_depot.company_id, auth.uid(), v_depot.id, p_method, p_detected_at, p_latitude, p_longitude,
    p_accuracy_metres, p_platform, p_confidence, p_source_event_id)
  returning * into v_evidence;
  return v_evidence;
end;
$$;

create function public.manual_check_in(
  p_shift_id uuid default null,
  p_latitude numeric default null,
  p_longitude numeric default null,
  p_accuracy_metres numeric default null,
  p_platform text default null,
  p_manual_reason text default null)
  returns public.attendance
  language plpgsql security definer set search_path = ''
as $$
declare
  v_shift public.shifts := private.attendance_own_shift(p_shift_id);
  v_record public.attendance;
  v_now timestamptz := private.clock_now();
  v_grace integer;
begin
  perform private.attendance_require_enabled(v_shift.company_id);
  if v_shift.status = 'cancelled' then
    perform private.refuse('This shift has been cancelled.', 'P0001');
  end if;
  v_record := private.attendance_record_for(v_shift);
  if v_record.actual_start is not null then
    perform private.refuse('You have already checked in for this shift.', 'P0001');
  end if;
  select coalesce(d.attendance_grace_minutes, 10) into v_grace
  from public.depots d where d.id = v_shift.depot_id;
  v_record.actual_start := v_now;
  v_record.status := case
    when v_now > v_shift.scheduled_start + make_interval(mins => coalesce(v_grace, 10))
    then 'late' else 'arrived' end;
  v_record.check_in_method := 'manual';
  v_record.start_latitude := p_latitude;
  v_record.start_longitude := p_longitude;
  v_record.start_accuracy_metres := p_accuracy_metres;
  v_record.start_device_platform := p_platform;
  v_record.manual_start_reason := p_manual_reason;
  return private.attendance_store(v_record);
end;
$$;

-- A reason for finishing late asks the office for overtime.
create function public.manual_check_out(
  p_shift_id uuid default null,
  p_latitude numeric default null,
  p_longitude numeric default null,
  p_accuracy_metres numeric default null,
  p_platform text default null,
  p_manual_reason text default null,
  p_reason_key text default null,
  p_reason_details text default null)
  returns public.attendance
  language plpgsql security definer set search_path = ''
as $$
declare
  v_shift public.shifts := private.attendance_own_shift(p_shift_id);
  v_record public.attendance;
  v_now timestamptz := private.clock_now();
begin
  perform private.attendance_require_enabled(v_shift.company_id);
  v_record := private.attendance_record_for(v_shift);
  if v_record.actual_start is null then
    perform private.refuse('You have not checked in for this shift.', 'P0001');
  end if;
  if v_record.actual_end is not null then
    perform private.refuse('You have already checked out of this shift.', 'P0001');
  end if;
  v_record.actual_end := v_now;
  v_record.status := 'completed';
  v_record.check_out_method := 'manual';
  v_record.end_latitude := p_latitude;
  v_record.end_longitude := p_longitude;
  v_record.end_accuracy_metres := p_accuracy_metres;
  v_record.end_device_platform := p_platform;
  v_record.manual_end_reason := p_manual_reason;
  if p_reason_key is not null then
    v_record.overtime_status := 'pending';
    v_record.overtime_reason_key := p_reason_key;
    v_record.overtime_details := p_reason_details;
    v_record.overtime_requested_end := v_now;
  end if;
  return private.attendance_store(v_record);
end;
$$;

-- A repeated exit keeps the first clock-out.
create function public.geofence_clock_out(
  p_shift_id uuid default null,
  p_actual_end timestamptz default null,
  p_latitude numeric default null,
  p_longitude numeric default null,
  p_accuracy_metres numeric default null,
  p_platform text default null)
  returns public.attendance
  language plpgsql security definer set search_path = ''
as $$
declare
  v_shift public.shifts := private.attendance_own_shift(p_shift_id);
  v_record public.attendance;
begin
  perform private.attendance_require_enabled(v_shift.company_id);
  v_record := private.attendance_record_for(v_shift);
  if v_record.actual_start is null then
    perform private.refuse('You have not checked in for this shift.', 'P0001');
  end if;
  if v_record.actual_end is not null then
    return v_record;
  end if;
  if p_actual_end is null then
    perform private.refuse('A clock-out time is required.', '22023');
  end if;
  v_record.actual_end := p_actual_end;
  v_record.status := 'completed';
  v_record.check_out_method := 'geofence';
  v_record.end_latitude := p_latitude;
  v_record.end_longitude := p_longitude;
  v_record.end_accuracy_metres := p_accuracy_metres;
  v_record.end_device_platform := p_platform;
  return private.attendance_store(v_record);
end;
$$;

-- The office sets either time with a reason; a time it moves raises an alert saying so.
create function public.office_adjust_attendance(
  p_shift_id uuid default null,
  p_actual_start timestamptz default null,
  p_actual_end timestamptz default null,
  p_reason text default null)
  returns public.attendance
  language plpgsql security definer set search_path = ''
as $$
declare
  v_shift public.shifts;
  v_before public.attendance;
  v_record public.attendance;
  v_who text;
begin
  perform private.attendance_require_caller();
  select * into v_shift from public.shifts s where s.id = p_shift_id;
  if not found then
    perform private.refuse('Shift not found.', 'P0002');
  end if;
  if private.attendance_role(v_shift.company_id) is distinct from 'office' then
    perform private.refuse('permission denied for attendance', '42501');
  end if;
  if coalesce(btrim(p_reason, E' \t\n\r\f\v'), '') = '' then
    perform private.refuse('An adjustment reason is required.', '22023');
  end if;
  v_before := private.attendance_record_for(v_shift);
  v_record := v_before;
  v_record.actual_start := coalesce(p_actual_start, v_record.actual_start);
  v_record.actual_end := coalesce(p_actual_end, v_record.actual_end);
  v_record.status := 'manuallyAdjusted';
  v_record.office_adjusted := true;
  v_record.adjusted_by := auth.uid();
  v_record.adjustment_reason := p_reason;
  v_record := private.attendance_store(v_record);
  if v_record.actual_start is distinct from v_before.actual_start
     or v_record.actual_end is distinct from v_before.actual_end then
    v_who := coalesce(nullif(btrim(v_shift.driver_name_snapshot), ''), 'the driver');
    perform private.raise_alert_once(
      v_shift.company_id,
      format('attendanceAdjusted:%s:%s:%s:%s', v_shift.id,
             coalesce(private.attendance_instant_text(v_record.actual_start), ''),
             coalesce(private.attendance_instant_text(v_record.actual_end), ''),
             private.attendance_instant_text(v_record.updated_at)),
      jsonb_build_object(
        'type', 'attendanceAdjusted', 'alert_type', 'attendanceAdjusted', 'severity', 'info',
        'driver_id', v_shift.driver_id, 'driver_name_snapshot', v_shift.driver_name_snapshot,
        'shift_id', v_shift.id, 'depot_id', v_shift.depot_id,
        'scheduled_start', v_shift.scheduled_start,
        'title', 'Attendance adjusted',
        'message', 'The office set ' || v_who || '''s clock-in to '
          || coalesce(private.company_clock_text(v_shift.company_id, v_record.actual_start), 'none')
          || ' and clock-out to '
          || coalesce(private.company_clock_text(v_shift.company_id, v_record.actual_end), 'none')
          || '.'));
  end if;
  return v_record;
end;
$$;

create function public.set_late_clock_in_reason(
  p_shift_id uuid default null,
  p_reason text default null)
  returns public.attendance
  language plpgsql security definer set search_path = ''
as $$
declare
  v_shift public.shifts := private.attendance_own_shift(p_shift_id);
  v_record public.attendance := private.attendance_record_for(v_shift);
begin
  if v_record.actual_start is null then
    perform private.refuse('You have not checked in for this shift.', 'P0001');
  end if;
  v_record.manual_start_reason := p_reason;
  return private.attendance_store(v_record);
end;
$$;

revoke all on function private.attendance_require_caller() from public;
revoke all on function private.attendance_role(uuid) from public;
revoke all on function private.attendance_own_shift(uuid) from public;
revoke all on function private.attendance_require_enabled(uuid) from public;
revoke all on function private.attendance_record_for(public.shifts) from public;
revoke all on function private.attendance_store(public.attendance) from public;
revoke all on function private.attendance_instant_text(timestamptz) from public;
revoke all on function private.attendance_distance(double precision, double precision,
  double precision, double precision) from public;
revoke all on function private.attendance_fence_contains(jsonb, double precision,
  double precision, double precision) from public;
revoke all on function private.attendance_arrival_inside(public.depots, double precision,
  double precision, double precision) from public;

revoke all on function public.verify_arrival(uuid, numeric, numeric, numeric, text, text,
  timestamptz) from public, anon;
revoke all on function public.decide_attendance_overtime(uuid, boolean, text, timestamptz)
  from public, anon;
revoke all on function public.submit_presence_evidence(uuid, text, timestamptz, numeric, numeric,
  numeric, text, text, text) from public, anon;
revoke all on function public.manual_check_in(uuid, numeric, numeric, numeric, text, text)
  from public, anon;
revoke all on function public.manual_check_out(uuid, numeric, numeric, numeric, text, text, text,
  text) from public, anon;
revoke all on function public.geofence_clock_out(uuid, timestamptz, numeric, numeric, numeric,
  text) from public, anon;
revoke all on function public.office_adjust_attendance(uuid, timestamptz, timestamptz, text)
  from public, anon;
revoke all on function public.set_late_clock_in_reason(uuid, text) from public, anon;

grant execute on function public.verify_arrival(uuid, numeric, numeric, numeric, text, text,
  timestamptz) to authenticated;
grant execute on function public.decide_attendance_overtime(uuid, boolean, text, timestamptz)
  to authenticated;
grant execute on function public.submit_presence_evidence(uuid, text, timestamptz, numeric,
  numeric, numeric, text, text, text) to authenticated;
grant execute on function public.manual_check_in(uuid, numeric, numeric, numeric, text, text)
  to authenticated;
grant execute on function public.manual_check_out(uuid, numeric, numeric, numeric, text, text,
  text, text) to authenticated;
grant execute on function public.geofence_clock_out(uuid, timestamptz, numeric, numeric, numeric,
  text) to authenticated;
grant execute on function public.office_adjust_attendance(uuid, timestamptz, timestamptz, text)
  to authenticated;
grant execute on function public.set_late_clock_in_reason(uuid, text) to authenticated;
