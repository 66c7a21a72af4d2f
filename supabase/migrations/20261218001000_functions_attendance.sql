-- An arrival verified by a region event keeps the event's id among its evidence.
create or replace function public.verify_arrival(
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
    -- The region event that verified the arrival is kept as its evidence.
    if coalesce(p_source_event_id, '') <> ''
       and not p_source_event_id = any(coalesce(v_record.evidence_ids, '{}')) then
      update public.attendance a
      set evidence_ids = coalesce(a.evidence_ids, '{}') || p_source_event_id
      where a.shift_id = v_record.shift_id
      returning * into v_record;
    end if;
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
