-- The server functions of the rota.

-- Only a cancelled shift may be deleted, and only by its workplace's office; a shift elsewhere
-- reads as missing.
create function public.delete_office_cancelled_shift(p_shift_id uuid, p_reason text default null)
    returns void
    language plpgsql
    security definer
    set search_path = ''
as $$
declare
    v_shift public.shifts;
begin
    select * into v_shift from public.shifts s where s.id = p_shift_id;
    if not found or (private.caller_membership(v_shift.company_id, 'office')).id is null then
        perform private.refuse('Shift not found.', 'P0002');
    end if;
    if v_shift.status is distinct from 'cancelled' then
        perform private.refuse('Only cancelled shifts can be deleted.', 'P0001');
    end if;
    delete from public.shifts s where s.id = v_shift.id;
end;
$$;

-- The other drivers' live shifts at the depot of the caller's own shift that overlap it: who
-- the caller works beside.
create function public.list_depot_co_shifts(p_shift_id uuid)
    returns table (driver_id uuid, display_name text, scheduled_start timestamptz,
                   scheduled_end timestamptz)
    language plpgsql
    stable
    security definer
    set search_path = ''
as $$
declare
    v_own public.shifts;
begin
    select * into v_own from public.shifts s where s.id = p_shift_id;
    if not found or v_own.driver_id is distinct from auth.uid()
        or (private.caller_membership(v_own.company_id)).id is null then
        perform private.refuse('Shift not found.', 'P0002');
    end if;
    return query
    select s.driver_id, p.display_name, s.scheduled_start, s.scheduled_end
    from public.shifts s
    left join public.profiles p on p.id = s.driver_id
    where v_own.depot_id is not null
      and s.company_id = v_own.company_id
      and s.depot_id = v_own.depot_id
      and s.driver_id is distinct from v_own.driver_id
      and s.status is distinct from 'cancelled'
      and coalesce(s.scheduled_start, 'epoch') < coalesce(v_own.scheduled_end, 'epoch')
      and coalesce(s.scheduled_end, 'epoch') > coalesce(v_own.scheduled_start, 'epoch')
    order by s.scheduled_start, s.id;
end;
$$;

-- Tells each driver whose shifts of the week changed since they were last told (the publish or
-- the last republish; every driver with a live shift when neither is on record), stamps the
-- week as told, and answers how many drivers were told.
create function public.republish_rota_week(p_rota_week_id uuid)
    returns integer
    language plpgsql
    security definer
    set search_path = ''
as $$
declare
    v_week public.rota_weeks;
    v_told_at timestamptz;
    v_count integer;
begin
    select * into v_week from public.rota_weeks w where w.id = p_rota_week_id;
    if not found or (private.caller_membership(v_week.company_id, 'office')).id is null then
        perform private.refuse('Rota week not found.', 'P0002');
    end if;
    v_told_at := greatest(v_week.published_at, v_week.updates_sent_at);
    with drivers as (
        select distinct s.driver_id
        from public.shifts s
        where s.rota_week_id = v_week.id
          and s.driver_id is not null
          and case when v_told_at is null then s.status is distinct from 'cancelled'
                   else greatest(s.created_at, s.updated_at, s.cancelled_at) > v_told_at end
    )
    select count(*) into v_count
    from drivers d,
         private.notify_driver(v_week.company_id, d.driver_id, 'rotaPublished', null,
                               'Rota updated',
                               'Your rota for the week beginning '
                                   || to_char(v_week.week_start_date, 'Dy DD/MM/YYYY')
                                   || ' has changed.') as told;
    update public.rota_weeks w set updates_sent_at = private.clock_now() where w.id = v_week.id;
    return v_count;
end;
$$;

revoke all on function public.delete_office_cancelled_shift(uuid, text) from public, anon;
revoke all on function public.list_depot_co_shifts(uuid) from public, anon;
revoke all on function public.republish_rota_week(uuid) from public, anon;
grant execute on function public.delete_office_cancelled_shift(uuid, text) to authenticated;
grant execute on function public.list_depot_co_shifts(uuid) to authenticated;
grant execute on function public.republish_rota_week(uuid) to authenticated;
