-- An office assigns and archives only its own workplace's document families, and assigns them
-- only to the workplace's drivers: a family or a driver of another workplace is not found.
create or replace function private.documents_require_family(p_company uuid, p_family uuid)
  returns void
  language plpgsql stable security definer set search_path = ''
as $$
begin
  if not exists (select 1 from public.company_documents d
                 where d.family_id = p_family and d.company_id = p_company) then
    perform private.refuse('Document family not found.', 'P0002');
  end if;
end;
$$;
revoke all on function private.documents_require_family(uuid, uuid) from public, anon;
grant execute on function private.documents_require_family(uuid, uuid) to authenticated;

-- An assignment replaces the family's earlier ones: to every driver, or to those selected.
create or replace function public.assign_company_document(
  p_family_id uuid default null,
  p_scope text default null,
  p_driver_ids uuid[] default null,
  p_company_id uuid default null)
  returns void
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.documents_company(p_company_id, 'office');
begin
  perform private.documents_require_family(v_company, p_family_id);
  if p_scope = 'selected_drivers' and exists (
       select 1 from unnest(coalesce(p_driver_ids, '{}')) ids(driver)
       where not exists (
         select 1 from public.company_memberships m
         where m.user_id = ids.driver and m.company_id = v_company and m.role = 'driver'
           and coalesce(m.is_active, true))) then
    perform private.refuse('Driver not found.', 'P0002');
  end if;
  delete from public.document_assignments a
  where a.family_id = p_family_id and a.company_id = v_company;
  if p_scope = 'selected_drivers' then
    insert into public.document_assignments (
      company_id, family_id, assigned_by, assignment_scope, driver_id)
    select v_company, p_family_id, auth.uid(), 'selected_drivers', driver
    from unnest(coalesce(p_driver_ids, '{}')) with ordinality as ids(driver, position)
    order by position;
  else
    insert into public.document_assignments (company_id, family_id, assigned_by, assignment_scope)
    values (v_company, p_family_id, auth.uid(), 'all_drivers');
  end if;
end;
$$;

-- Every version of the family still current is archived at once.
create or replace function public.archive_company_document_family(
  p_family_id uuid default null,
  p_company_id uuid default null)
  returns void
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.documents_company(p_company_id, 'office');
begin
  perform private.documents_require_family(v_company, p_family_id);
  update public.company_documents d
  set archived_at = private.clock_now(), updated_at = private.clock_now()
  where d.family_id = p_family_id and d.company_id = v_company and d.archived_at is null;
end;
$$;
