-- What the server functions share: who is calling and for which workplace, the clock they read,
-- and the one way they refuse. Kept in the private schema, which the REST API does not expose.

-- The time the functions act at. Every function reads it here rather than calling now() itself,
-- so that a test can stand the clock still by redefining this one function.
create function private.clock_now() returns timestamptz
  language sql stable set search_path = ''
as $$
  select now()
$$;

-- Refuses the call with the message and SQLSTATE code the app maps to its sentences.
create function private.refuse(p_message text, p_code text) returns void
  language plpgsql set search_path = ''
as $$
begin
  raise exception using message = p_message, errcode = p_code;
end;
$$;

-- The caller's active membership (of the role, when one is named) of the workplace the call is
-- for: the one p_company names. A call that names none is answered only while the caller has
-- exactly one such membership, so a member of several workplaces is never answered from the
-- wrong one. Null when there is none, or several to choose from.
create function private.caller_membership(p_company uuid default null, p_role text default null)
  returns public.company_memberships
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_found public.company_memberships;
  v_count integer;
begin
  if auth.uid() is null then
    return null;
  end if;
  select count(*) into v_count
  from public.company_memberships m
  where m.user_id = auth.uid() and coalesce(m.is_active, true)
    and (p_company is null or m.company_id = p_company)
    and (p_role is null or m.role = p_role);
  if v_count <> 1 then
    return null;
  end if;
  select m.* into v_found
  from public.company_memberships m
  where m.user_id = auth.uid() and coalesce(m.is_active, true)
    and (p_company is null or m.company_id = p_company)
    and (p_role is null or m.role = p_role);
  return v_found;
end;
$$;

-- The workplace of caller_membership, or a permission error naming the role when there is none.
create function private.caller_company(p_company uuid default null, p_role text default null)
  returns uuid
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_membership public.company_memberships;
begin
  v_membership := private.caller_membership(p_company, p_role);
  if v_membership.company_id is null then
    if p_role is null then
      perform private.refuse('permission denied', '42501');
    end if;
    perform private.refuse(format('permission denied: %s access required', p_role), '42501');
  end if;
  return v_membership.company_id;
end;
$$;

-- Whether the caller holds the office role itself in the workplace: office access alone lets a
-- member into the office's screens, but some answers are the office role's only (every driver's
-- requests and jobs, every incident). An office membership elsewhere counts for nothing here.
create function private.caller_holds_office_role(p_company uuid) returns boolean
  language sql stable security definer set search_path = ''
as $$
  select exists (
    select 1 from public.company_memberships m
    where m.user_id = auth.uid() and m.company_id = p_company and m.role = 'office'
      and coalesce(m.is_active, true))
$$;

-- That the workplace holds the table's row of the id and, for a caller without the office role
-- there, that the row's owner column names them: a driver names only their own records, the office
-- any of the workplace's. Refuses with p_missing (P0002) or p_not_yours (42501); a null id names
-- nothing and passes, and a null owner column asks only the workplace.
create function private.require_caller_record(
  p_company uuid, p_table text, p_id uuid, p_owner_column text, p_missing text,
  p_not_yours text default null)
  returns void
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_found boolean;
  v_owner uuid;
begin
  if p_id is null then
    return;
  end if;
  execute format('select true, %s from public.%I r where r.id = $1 and r.company_id = $2',
                 case when p_owner_column is null then 'null::uuid'
                      else format('r.%I', p_owner_column) end,
                 p_table)
    into v_found, v_owner using p_id, p_company;
  if not coalesce(v_found, false) then
    perform private.refuse(p_missing, 'P0002');
  end if;
  if p_owner_column is not null and v_owner is distinct from auth.uid()
     and not private.caller_holds_office_role(p_company) then
    perform private.refuse(p_not_yours, '42501');
  end if;
end;
$$;

revoke all on function private.clock_now() from public;
revoke all on function private.require_caller_record(uuid, text, uuid, text, text, text)
  from public;
revoke all on function private.caller_holds_office_role(uuid) from public;
revoke all on function private.refuse(text, text) from public;
revoke all on function private.caller_membership(uuid, text) from public;
revoke all on function private.caller_company(uuid, text) from public;
grant execute on function private.clock_now() to anon, authenticated, service_role;
grant execute on function private.refuse(text, text) to anon, authenticated, service_role;
grant execute on function private.caller_membership(uuid, text) to authenticated, service_role;
grant execute on function private.caller_company(uuid, text) to authenticated, service_role;
grant execute on function private.require_caller_record(uuid, text, uuid, text, text, text)
  to authenticated, service_role;
