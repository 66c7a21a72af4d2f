-- A driver's request keeps what it is given where it has a place for it (its return-to-work
-- flags) and refuses what it has none for, instead of dropping it: another driver, a status other
-- than draft, office notes, an open end; a type keeps no description; a file is never replaced.
create or replace function public.upsert_driver_availability_request(
  p_id uuid default null,
  p_driver_id uuid default null,
  p_availability_type_id uuid default null,
  p_start_at timestamptz default null,
  p_end_at timestamptz default null,
  p_all_day boolean default null,
  p_driver_reason text default null,
  p_office_notes text default null,
  p_status text default null,
  p_return_to_work_required boolean default null,
  p_return_to_work_completed boolean default null,
  p_open_ended boolean default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'driver');
  v_settings jsonb;
  v_reason text := private.driver_availability_trimmed(p_driver_reason);
  v_maximum integer;
  v_request public.driver_availability_requests;
begin
  -- A driver writes their own request, as a draft: its status moves by submitting it, its office
  -- notes are the office's, and an absence without an end is not kept.
  if p_driver_id is not null and p_driver_id is distinct from auth.uid() then
    perform private.refuse('A request is made by the driver it is for.', '42501');
  end if;
  if p_status is not null and p_status <> 'draft' then
    perform private.refuse('A request is saved as a draft; submit it to send it.', '22023');
  end if;
  if p_office_notes is not null then
    perform private.refuse('Office notes are written by the office.', '22023');
  end if;
  if coalesce(p_open_ended, false) then
    perform private.refuse('A request needs its end; an open-ended absence is not kept.', '22023');
  end if;
  if p_start_at is null or p_end_at is null then
    perform private.refuse('Start and end are required.', '22023');
  end if;
  if not p_start_at < p_end_at then
    perform private.refuse('End must be after start.', '22023');
  end if;
  if not exists (
      select 1 from public.availability_types t
      where t.company_id = v_company and t.id = p_availability_type_id
        and coalesce(t.active, true)) then
    perform private.refuse('Choose an availability type.', '22023');
  end if;
  v_settings := private.driver_availability_settings(v_company);
  if v_reason = '' and coalesce((v_settings ->> 'require_reason')::boolean, true) then
    perform private.refuse('A reason is required for availability requests.', '22023');
  end if;
  v_maximum := coalesce((v_settings ->> 'maximum_request_days')::integer, 28);
  if (p_end_at at time zone 'UTC')::date - (p_start_at at time zone 'UTC')::date + 1 > v_maximum then
    perform private.refuse(
      format('This request exceeds maximum request length of %s days.', v_maximum), '22023');
  end if;
  if p_id is null then
    insert into public.driver_availability_requests
      (company_id, driver_id, requested_by, status, availability_type_id, start_at, end_at,
       all_day, driver_reason, return_to_work_required, return_to_work_completed, requested_at,
       created_at, updated_at)
    values (v_company, auth.uid(), auth.uid(), 'draft', p_availability_type_id, p_start_at,
            p_end_at, coalesce(p_all_day, true), v_reason,
            coalesce(p_return_to_work_required, false),
            coalesce(p_return_to_work_completed, false), private.clock_now(),
            private.clock_now(), private.clock_now())
    returning * into v_request;
    perform private.driver_availability_record(v_company, v_request.id, 'draft_created', '',
                                               'draft');
    return private.driver_availability_with_type(v_request);
  end if;
  v_request := private.driver_availability_own(v_company, p_id);
  if v_request.status is distinct from 'draft' then
    perform private.refuse('Only a draft can be changed.', '22023');
  end if;
  update public.driver_availability_requests r
  set availability_type_id = p_availability_type_id, start_at = p_start_at, end_at = p_end_at,
      all_day = coalesce(p_all_day, true), driver_reason = v_reason,
      return_to_work_required = coalesce(p_return_to_work_required, r.return_to_work_required),
      return_to_work_completed = coalesce(p_return_to_work_completed,
                                          r.return_to_work_completed),
      updated_at = private.clock_now()
  where r.id = v_request.id
  returning * into v_request;
  return private.driver_availability_with_type(v_request);
end;
$$;

create or replace function public.upsert_availability_type(
  p_id uuid default null,
  p_name text default null,
  p_description text default null,
  p_pay_category text default null,
  p_requires_approval boolean default null,
  p_requires_attachment boolean default null,
  p_counts_as_sickness boolean default null,
  p_counts_against_holiday_allowance boolean default null,
  p_active boolean default null,
  p_display_order integer default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_name text := private.driver_availability_trimmed(p_name);
  v_pay text := case when p_pay_category in ('paid', 'unpaid') then p_pay_category
                     else 'not_applicable' end;
  v_type public.availability_types;
begin
  if p_description is not null then
    perform private.refuse('An availability type keeps no description.', '22023');
  end if;
  if v_name = '' then
    perform private.refuse('A type needs a name.', '22023');
  end if;
  if p_id is null then
    insert into public.availability_types
      (company_id, type_key, name, pay_category, requires_approval, requires_attachment,
       counts_as_sickness, counts_against_holiday_allowance, is_builtin, active, display_order,
       created_at, updated_at)
    values (v_company, private.driver_availability_free_type_key(v_company, v_name), v_name,
            v_pay, coalesce(p_requires_approval, true), coalesce(p_requires_attachment, false),
            coalesce(p_counts_as_sickness, false),
            coalesce(p_counts_against_holiday_allowance, false), false,
            coalesce(p_active, true), coalesce(p_display_order, 0), private.clock_now(),
            private.clock_now())
    returning * into v_type;
    return to_jsonb(v_type);
  end if;
  update public.availability_types t
  set name = case when coalesce(t.is_builtin, false) then t.name else v_name end,
      pay_category = v_pay,
      requires_approval = coalesce(p_requires_approval, true),
      requires_attachment = coalesce(p_requires_attachment, false),
      counts_as_sickness = coalesce(p_counts_as_sickness, false),
      counts_against_holiday_allowance = coalesce(p_counts_against_holiday_allowance, false),
      active = coalesce(p_active, true),
      display_order = coalesce(p_display_order, 0),
      updated_at = private.clock_now()
  where t.company_id = v_company and t.id = p_id
  returning * into v_type;
  if v_type.id is null then
    perform private.refuse('Availability type not found.', 'P0002');
  end if;
  return to_jsonb(v_type);
end;
$$;

create or replace function public.register_driver_availability_attachment(
  p_request_id uuid default null,
  p_storage_path text default null,
  p_original_filename text default null,
  p_mime_type text default null,
  p_file_size_bytes bigint default null,
  p_replace_existing boolean default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'driver');
  v_attachment public.driver_availability_attachments;
begin
  perform private.driver_availability_own(v_company, p_request_id);
  -- A file is added beside the request's others; none is replaced.
  if coalesce(p_replace_existing, false) then
    perform private.refuse('A file is added to the request; earlier ones are not replaced.',
                           '22023');
  end if;
  if coalesce(p_storage_path, '') = '' then
    perform private.refuse('A stored file is required.', '22023');
  end if;
  insert into public.driver_availability_attachments
    (company_id, request_id, driver_id, storage_path, original_filename, mime_type,
     file_size_bytes, uploaded_by, uploaded_at)
  values (v_company, p_request_id, auth.uid(), p_storage_path, coalesce(p_original_filename, ''),
          coalesce(p_mime_type, ''), coalesce(p_file_size_bytes, 0), auth.uid(),
          private.clock_now())
  returning * into v_attachment;
  return to_jsonb(v_attachment);
end;
$$;
