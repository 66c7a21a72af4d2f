-- A completion names only the workplace's own repair provider, and a PMI completion is its
-- item's vehicle's and keeps no defect links; an item keeps the attachment it is given.
create or replace function public.complete_pmi(
  p_vehicle_id uuid default null,
  p_maintenance_item_id uuid default null,
  p_inspection_date date default null,
  p_odometer_at_inspection numeric default null,
  p_result text default null,
  p_inspector_name text default null,
  p_external_provider_id uuid default null,
  p_advisories text default null,
  p_defects_identified text default null,
  p_notes text default null,
  p_certificate_storage_path text default null,
  p_certificate_filename text default null,
  p_certificate_mime_type text default null,
  p_defect_links jsonb default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_now timestamptz := private.clock_now();
  v_item public.vehicle_maintenance_items
    := private.maintenance_item_of(v_company, p_maintenance_item_id);
  v_odometer bigint := trunc(p_odometer_at_inspection)::bigint;
  v_record public.pmi_completions;
begin
  if private.maintenance_is_archived(v_item) then
    perform private.refuse('PMI maintenance item not found in active company.', 'P0002');
  end if;
  if p_inspection_date is null or v_odometer is null then
    perform private.refuse('An inspection date and odometer are required.', '22004');
  end if;
  -- The completion is the item's vehicle's; a link to a defect has no place in it.
  if p_vehicle_id is not null and p_vehicle_id is distinct from v_item.vehicle_id then
    perform private.refuse('The vehicle is not the maintenance item''s.', '22023');
  end if;
  if jsonb_typeof(p_defect_links) = 'array' and jsonb_array_length(p_defect_links) > 0
     or jsonb_typeof(p_defect_links) not in ('array', 'null') then
    perform private.refuse('A PMI completion keeps no defect links.', '22023');
  end if;
  perform private.require_caller_record(v_company, 'external_repair_providers',
                                        p_external_provider_id, null,
                                        'Repair provider not found.');
  insert into public.pmi_completions (
    company_id, vehicle_id, maintenance_item_id, inspection_date, odometer_at_inspection,
    completed_by, result, inspector_name, external_provider_id, advisories, defects_identified,
    notes, certificate_storage_path, certificate_filename, certificate_mime_type, completed_at)
  values (
    v_company, v_item.vehicle_id, v_item.id, p_inspection_date, v_odometer, auth.uid(), p_result,
    p_inspector_name, p_external_provider_id, p_advisories, p_defects_identified, p_notes,
    p_certificate_storage_path, p_certificate_filename, p_certificate_mime_type, v_now)
  returning * into v_record;
  update public.vehicle_maintenance_items i
  set last_completed_date = p_inspection_date,
      mileage_at_last_completion = v_odometer,
      next_due_date = coalesce(private.maintenance_pmi_next_due(v_item, p_inspection_date),
                               i.next_due_date),
      next_due_mileage = case when coalesce(i.mileage_interval, 0) > 0
                              then v_odometer + i.mileage_interval
                              else i.next_due_mileage end,
      updated_at = v_now
  where i.id = v_item.id;
  return to_jsonb(v_record);
end;
$$;

create or replace function public.complete_vehicle_maintenance_schedule(
  p_maintenance_item_id uuid default null,
  p_completed_date date default null,
  p_odometer_at_completion integer default null,
  p_notes text default null,
  p_external_provider_id uuid default null,
  p_inspector_name text default null,
  p_result text default null,
  p_advisories text default null,
  p_certificate_storage_path text default null,
  p_certificate_filename text default null,
  p_certificate_mime_type text default null,
  p_next_due_date date default null,
  p_next_due_mileage integer default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_now timestamptz := private.clock_now();
  v_item public.vehicle_maintenance_items
    := private.maintenance_item_of(v_company, p_maintenance_item_id);
  v_completion public.vehicle_maintenance_completions;
begin
  if private.maintenance_is_archived(v_item) then
    perform private.refuse('An archived maintenance item cannot be completed.', 'P0001');
  end if;
  if p_completed_date is null then
    perform private.refuse('A completion date is required.', '22004');
  end if;
  perform private.require_caller_record(v_company, 'external_repair_providers',
                                        p_external_provider_id, null,
                                        'Repair provider not found.');
  insert into public.vehicle_maintenance_completions (
    company_id, vehicle_id, maintenance_item_id, completed_date, completed_by,
    odometer_at_completion, result, external_provider_id, inspector_name, advisories, notes,
    certificate_storage_path, certificate_filename, certificate_mime_type, completed_at)
  values (
    v_company, v_item.vehicle_id, v_item.id, p_completed_date, auth.uid(),
    p_odometer_at_completion, p_result, p_external_provider_id, p_inspector_name, p_advisories,
    p_notes, p_certificate_storage_path, p_certificate_filename, p_certificate_mime_type, v_now)
  returning * into v_completion;
  update public.vehicle_maintenance_items i
  set last_completed_date = p_completed_date,
      mileage_at_last_completion = coalesce(p_odometer_at_completion,
                                            i.mileage_at_last_completion),
      next_due_date = p_next_due_date,
      next_due_mileage = p_next_due_mileage,
      updated_at = v_now
  where i.id = v_item.id
  returning * into v_item;
  return jsonb_build_object(
    'item', private.maintenance_item_answer(v_item),
    'completion', to_jsonb(v_completion));
end;
$$;

create or replace function public.upsert_vehicle_maintenance_item(
  p_id uuid default null,
  p_vehicle_id uuid default null,
  p_schedule_type text default null,
  p_title text default null,
  p_notes text default null,
  p_last_completed_date date default null,
  p_next_due_date date default null,
  p_mileage_due integer default null,
  p_reminder_mileage integer default null,
  p_reminder_days integer default null,
  p_attachment_storage_path text default null,
  p_attachment_filename text default null,
  p_attachment_mime_type text default null,
  p_trigger_method text default null,
  p_interval_value integer default null,
  p_mileage_at_last_completion integer default null,
  p_mileage_interval integer default null,
  p_next_due_mileage integer default null,
  p_custom_type_key text default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_now timestamptz := private.clock_now();
  v_item public.vehicle_maintenance_items;
begin
  perform private.maintenance_require_vehicle(v_company, p_vehicle_id);
  if p_id is not null then
    perform private.maintenance_item_of(v_company, p_id);
    update public.vehicle_maintenance_items i
    set vehicle_id = p_vehicle_id, schedule_type = p_schedule_type, title = p_title,
        notes = p_notes, last_completed_date = p_last_completed_date,
        next_due_date = p_next_due_date, mileage_due = p_mileage_due,
        reminder_mileage = p_reminder_mileage, reminder_days = p_reminder_days,
        trigger_method = p_trigger_method, interval_value = p_interval_value,
        mileage_at_last_completion = p_mileage_at_last_completion,
        mileage_interval = p_mileage_interval, next_due_mileage = p_next_due_mileage,
        custom_type_key = p_custom_type_key,
        attachment_storage_path = p_attachment_storage_path,
        attachment_filename = p_attachment_filename,
        attachment_mime_type = p_attachment_mime_type, updated_at = v_now
    where i.company_id = v_company and i.id = p_id
    returning * into v_item;
    return private.maintenance_item_answer(v_item);
  end if;
  insert into public.vehicle_maintenance_items (
    company_id, created_by, vehicle_id, schedule_type, title, notes, last_completed_date,
    next_due_date, mileage_due, reminder_mileage, reminder_days, trigger_method, interval_value,
    mileage_at_last_completion, mileage_interval, next_due_mileage, custom_type_key,
    attachment_storage_path, attachment_filename, attachment_mime_type, created_at, updated_at)
  values (
    v_company, auth.uid(), p_vehicle_id, p_schedule_type, p_title, p_notes, p_last_completed_date,
    p_next_due_date, p_mileage_due, p_reminder_mileage, p_reminder_days, p_trigger_method,
    p_interval_value, p_mileage_at_last_completion, p_mileage_interval, p_next_due_mileage,
    p_custom_type_key, p_attachment_storage_path, p_attachment_filename, p_attachment_mime_type,
    v_now, v_now)
  returning * into v_item;
  return private.maintenance_item_answer(v_item);
end;
$$;
