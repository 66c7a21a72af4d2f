-- An announcement is sent only to the workplace's own drivers, depots and shifts.
create or replace function public.set_announcement_recipient_scope(
  p_announcement_id uuid default null,
  p_scope_type text default null,
  p_driver_ids uuid[] default null,
  p_depot_ids uuid[] default null,
  p_shift_ids uuid[] default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_row public.announcements := private.comms_announcement(v_company, p_announcement_id);
begin
  -- The recipients named are the workplace's own drivers, depots and shifts.
  if exists (select 1 from unnest(coalesce(p_driver_ids, '{}')) ids(driver)
             where not exists (
               select 1 from public.company_memberships m
               where m.user_id = ids.driver and m.company_id = v_company and m.role = 'driver'
                 and coalesce(m.is_active, true))) then
    perform private.refuse('Driver not found.', 'P0002');
  end if;
  if exists (select 1 from unnest(coalesce(p_depot_ids, '{}')) ids(depot)
             where not exists (select 1 from public.depots d
                               where d.id = ids.depot and d.company_id = v_company)) then
    perform private.refuse('Depot not found.', 'P0002');
  end if;
  if exists (select 1 from unnest(coalesce(p_shift_ids, '{}')) ids(shift)
             where not exists (select 1 from public.shifts s
                               where s.id = ids.shift and s.company_id = v_company)) then
    perform private.refuse('Shift not found.', 'P0002');
  end if;
  insert into public.announcement_recipient_scopes
    (announcement_id, company_id, scope_type, driver_ids, depot_ids, shift_ids, updated_at)
  values (v_row.id, v_company, coalesce(p_scope_type, 'all_active_drivers'),
          coalesce(p_driver_ids, '{}'), coalesce(p_depot_ids, '{}'), coalesce(p_shift_ids, '{}'),
          private.clock_now())
  on conflict (announcement_id) do update
  set company_id = excluded.company_id, scope_type = excluded.scope_type,
      driver_ids = excluded.driver_ids, depot_ids = excluded.depot_ids,
      shift_ids = excluded.shift_ids, updated_at = excluded.updated_at;
  return private.comms_detail(v_row);
end;
$$;
