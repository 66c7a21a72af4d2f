-- A photo's size is held to the photo rule.
create or replace function public.register_defect_attachment(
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
  -- The photo rule the app holds to: a photo has bytes and at most 10 MB of them.
  if p_file_size is not null and p_file_size < 1 then
    perform private.refuse('Photo data is empty.', '22023');
  end if;
  if p_file_size > 10485760 then
    perform private.refuse('Photo exceeds the 10 MB limit.', '22023');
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
