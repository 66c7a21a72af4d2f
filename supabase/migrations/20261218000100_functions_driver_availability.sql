-- A request conflicts with the rota while it can still take the driver off it (waiting for a
-- decision or approved) and it was marked so or the rota has the driver on a shift in it: the
-- dashboard's count and the list it opens read this one rule.
create or replace function private.driver_availability_has_conflict(
  p_request public.driver_availability_requests)
  returns boolean
  language sql stable set search_path = ''
as $$
  select p_request.status in ('submitted', 'approved')
    and (coalesce(p_request.has_conflict, false) or exists (
      select 1 from private.driver_availability_shifts(
        p_request.company_id, p_request.driver_id, p_request.start_at, p_request.end_at)))
$$;
