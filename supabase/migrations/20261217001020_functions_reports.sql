-- The server functions of the reports: the entries the office keeps out of its reports, and the
-- attendance it deleted from them.

-- The table whose rows a report entry type names; none for a type the reports do not know.
create function private.report_entry_table(p_entity_type text)
    returns text
    language sql
    immutable
    set search_path = ''
as $$
    select case p_entity_type
               when 'walkaround_check' then 'walkaround_checks'
               when 'shift_vehicle_usage' then 'shift_vehicle_usage'
               when 'shift' then 'shifts'
           end
$$;

-- The table the type names; refused (22023) for an unknown type.
create function private.known_report_entry_table(p_entity_type text)
    returns text
    language plpgsql
    immutable
    set search_path = ''
as $$
declare
    v_table text := private.report_entry_table(p_entity_type);
begin
    if v_table is null then
        perform private.refuse('Unknown report entry type.', '22023');
    end if;
    return v_table;
end;
$$;

revoke all on function private.report_entry_table(text) from public;
revoke all on function private.known_report_entry_table(text) from public;

create function public.list_report_entry_hides(p_company_id uuid default null,
                                               p_entity_type text default null)
    returns setof public.report_entry_hides
    language plpgsql
    stable
    security definer
    set search_path = ''
as $$
declare
    v_company uuid := private.caller_company(p_company_id, 'office');
begin
    perform private.known_report_entry_table(p_entity_type);
    return query
    select * from public.report_entry_hides h
    where h.company_id = v_company and h.entity_type = p_entity_type
    order by h.created_at, h.id;
end;
$$;

-- Keeps one of the workplace's entries out of its reports; hiding it again changes nothing.
create function public.hide_report_entry(p_company_id uuid default null,
                                         p_entity_type text default null,
                                         p_entity_id text default null,
                                         p_reason text default null)
    returns void
    language plpgsql
    security definer
    set search_path = ''
as $$
declare
    v_company uuid := private.caller_company(p_company_id, 'office');
    v_table text := private.known_report_entry_table(p_entity_type);
    v_id text := private.trimmed_or_null(p_entity_id);
    v_found boolean := false;
begin
    if v_id is not null then
        execute format('select exists (select 1 from public.%I e '
                       'where e.company_id = $1 and e.id::text = $2)', v_table)
            into v_found using v_company, v_id;
    end if;
    if not v_found then
        perform private.refuse('Report entry not found.', 'P0002');
    end if;
    if exists (select 1 from public.report_entry_hides h
               where h.company_id = v_company and h.entity_type = p_entity_type
                 and h.entity_id = v_id) then
        return;
    end if;
    insert into public.report_entry_hides (company_id, entity_type, entity_id, hidden_by, reason)
    values (v_company, p_entity_type, v_id, auth.uid(), private.trimmed_or_null(p_reason));
end;
$$;

create function public.list_attendance_office_deletes(p_company_id uuid default null)
    returns setof public.attendance_office_deletes
    language plpgsql
    stable
    security definer
    set search_path = ''
as $$
declare
    v_company uuid := private.caller_company(p_company_id, 'office');
begin
    return query
    select * from public.attendance_office_deletes d
    where d.company_id = v_company
    order by d.created_at, d.id;
end;
$$;

-- Takes a shift's attendance out of the workplace's reports; deleting it again changes nothing.
create function public.delete_office_attendance(p_company_id uuid default null,
                                                p_shift_id text default null,
                                                p_reason text default null)
    returns void
    language plpgsql
    security definer
    set search_path = ''
as $$
declare
    v_company uuid := private.caller_company(p_company_id, 'office');
    v_shift uuid;
begin
    select s.id into v_shift from public.shifts s
    where s.company_id = v_company and s.id::text = private.trimmed_or_null(p_shift_id);
    if v_shift is null then
        perform private.refuse('Shift not found.', 'P0002');
    end if;
    if exists (select 1 from public.attendance_office_deletes d
               where d.company_id = v_company and d.shift_id = v_shift) then
        return;
    end if;
    insert into public.attendance_office_deletes (company_id, shift_id, deleted_by, reason)
    values (v_company, v_shift, auth.uid(), private.trimmed_or_null(p_reason));
end;
$$;

revoke all on function public.list_report_entry_hides(uuid, text) from public, anon;
revoke all on function public.hide_report_entry(uuid, text, text, text) from public, anon;
revoke all on function public.list_attendance_office_deletes(uuid) from public, anon;
revoke all on function public.delete_office_attendance(uuid, text, text) from public, anon;
grant execute on function public.list_report_entry_hides(uuid, text) to authenticated;
grant execute on function public.hide_report_entry(uuid, text, text, text) to authenticated;
grant execute on function public.list_attendance_office_deletes(uuid) to authenticated;
grant execute on function public.delete_office_attendance(uuid, text, text) to authenticated;
