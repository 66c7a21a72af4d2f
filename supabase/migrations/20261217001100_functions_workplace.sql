-- The workplace's people: invitations and their redemption, the founder's first company, and the
-- office's edits of a member's details, employment, exceptions and access.

-- Text as the app's own trimming leaves it: no white space at either end.
create function private.workplace_trim(p_text text) returns text
  language sql immutable set search_path = ''
as $$
  select btrim(p_text, E' \t\n\r\f\v')
$$;

-- The company the call names, when the caller is an active office member there. These functions
-- act only on a named workplace: a call that names none is refused rather than guessed.
create function private.workplace_office_company(p_company uuid) returns uuid
  language plpgsql stable security definer set search_path = ''
as $$
begin
  if p_company is null or private.caller_membership(p_company, 'office') is null then
    perform private.refuse('permission denied: office access required', '42501');
  end if;
  return p_company;
end;
$$;

-- The named person, when they hold a membership of the company (active or not).
create function private.workplace_member(p_company uuid, p_user uuid) returns uuid
  language plpgsql stable security definer set search_path = ''
as $$
begin
  if p_user is null or not exists (
    select 1 from public.company_memberships m
    where m.company_id = p_company and m.user_id = p_user) then
    perform private.refuse('That person is not a member of this company.', '42501');
  end if;
  return p_user;
end;
$$;

-- Writes the member's fields into the workplace's view of them and, for the columns the account's
-- own profile also keeps, into that profile. With no company the change is the account's own and
-- reaches every workplace's view of it. Fields not named keep their values.
create function private.workplace_write_member(p_company uuid, p_user uuid, p_fields jsonb)
  returns void
  language plpgsql security definer set search_path = ''
as $$
begin
  update public.company_user_profiles c
  set (display_name, phone, licence_number, licence_expiry, emergency_contact_name,
       emergency_contact_phone, home_depot_id, employment_type, contracted_hours_per_week,
       annual_holiday_entitlement_hours, skip_late_notifications)
    = (select r.display_name, r.phone, r.licence_number, r.licence_expiry,
              r.emergency_contact_name, r.emergency_contact_phone, r.home_depot_id,
              r.employment_type, r.contracted_hours_per_week, r.annual_holiday_entitlement_hours,
              r.skip_late_notifications
       from jsonb_populate_record(null::public.company_user_profiles, to_jsonb(c) || p_fields) r)
  where (p_company is null or c.company_id = p_company) and c.user_id = p_user;

  update public.profiles p
  set (display_name, phone, licence_number, licence_expiry, emergency_contact_name,
       emergency_contact_phone, home_depot_id, employment_type, contracted_hours_per_week,
       annual_holiday_entitlement_hours)
    = (select r.display_name, r.phone, r.licence_number, r.licence_expiry,
              r.emergency_contact_name, r.emergency_contact_phone, r.home_depot_id,
              r.employment_type, r.contracted_hours_per_week, r.annual_holiday_entitlement_hours
       from jsonb_populate_record(null::public.profiles, to_jsonb(p) || p_fields) r),
    updated_at = private.clock_now()
  where p.id = p_user;
end;
$$;

-- The caller's own profile row; one made from what the account signed up with (its e-mail and
-- the display name of its sign-up data) when it has none yet.
create function private.workplace_ensure_profile() returns public.profiles
  language plpgsql security definer set search_path = ''
as $$
declare
  v_profile public.profiles;
  v_email text;
  v_name text;
begin
  select * into v_profile from public.profiles p where p.id = auth.uid();
  if found then
    return v_profile;
  end if;
  select coalesce(nullif(auth.jwt() ->> 'email', ''), u.email),
         nullif(private.workplace_trim(u.raw_user_meta_data ->> 'display_name'), '')
  into v_email, v_name
  from (select 1) one
  left join auth.users u on u.id = auth.uid();
  insert into public.profiles (id, email, display_name)
  values (auth.uid(), v_email, v_name)
  returning * into v_profile;
  return v_profile;
end;
$$;

-- The member's row in the company's view of its people, made from their profile: what the
-- office's lists of drivers and staff read. A row already there takes the profile's values.
create function private.workplace_join_view(
  p_company uuid, p_profile public.profiles, p_role text, p_owner boolean)
  returns void
  language plpgsql security definer set search_path = ''
as $$
begin
  insert into public.company_user_profiles as c (
    user_id, company_id, role, display_name, email, phone, employee_id, licence_number,
    licence_expiry, emergency_contact_name, emergency_contact_phone, photo_url, profile_notes,
    home_depot_id, login_username, employment_type, contracted_hours_per_week,
    annual_holiday_entitlement_hours, account_owner, office_access, active, profile_created_at)
  values (
    p_profile.id, p_company, p_role, p_profile.display_name, p_profile.email, p_profile.phone,
    p_profile.employee_id, p_profile.licence_number, p_profile.licence_expiry,
    p_profile.emergency_contact_name, p_profile.emergency_contact_phone, p_profile.photo_url,
    p_profile.profile_notes, p_profile.home_depot_id, p_profile.login_username,
    p_profile.employment_type, p_profile.contracted_hours_per_week,
    p_profile.annual_holiday_entitlement_hours, p_owner, p_role = 'office', true,
    p_profile.created_at)
  on conflict (user_id, company_id) do update set
    role = excluded.role, display_name = excluded.display_name, email = excluded.email,
    phone = excluded.phone, employee_id = excluded.employee_id,
    licence_number = excluded.licence_number, licence_expiry = excluded.licence_expiry,
    emergency_contact_name = excluded.emergency_contact_name,
    emergency_contact_phone = excluded.emergency_contact_phone, photo_url = excluded.photo_url,
    profile_notes = excluded.profile_notes, home_depot_id = excluded.home_depot_id,
    login_username = excluded.login_username, employment_type = excluded.employment_type,
    contracted_hours_per_week = excluded.contracted_hours_per_week,
    annual_holiday_entitlement_hours = excluded.annual_holiday_entitlement_hours,
    account_owner = excluded.account_owner, office_access = excluded.office_access,
    active = excluded.active, profile_created_at = excluded.profile_created_at;
end;
$$;

-- An invitation of the role into the caller's company: the e-mail trimmed and lower-cased, the
-- name trimmed, the code unique.
create function private.workplace_create_invite(
  p_company uuid, p_code text, p_email text, p_display_name text, p_role text)
  returns public.driver_invites
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.workplace_office_company(p_company);
  v_code text := coalesce(private.workplace_trim(p_code), '');
  v_email text := lower(coalesce(private.workplace_trim(p_email), ''));
  v_invite public.driver_invites;
begin
  if v_code = '' then
    perform private.refuse('An invite code is required.', '22023');
  end if;
  if v_email = '' then
    perform private.refuse('An email address is required.', '22023');
  end if;
  -- Refused as the unique key refuses it, without the key's value in the detail.
  if exists (select 1 from public.driver_invites i where i.code = v_code) then
    perform private.refuse(
      'duplicate key value violates unique constraint "driver_invites_code_key"', '23505');
  end if;
  insert into public.driver_invites (
    company_id, email, display_name, code, is_active, membership_role, created_at, updated_at)
  values (v_company, v_email, coalesce(private.workplace_trim(p_display_name), ''), v_code, true,
          p_role, private.clock_now(), private.clock_now())
  returning * into v_invite;
  return v_invite;
end;
$$;

create function public.create_driver_invite(
  p_code text default null,
  p_email text default null,
  p_display_name text default null,
  p_company_id uuid default null)
  returns public.driver_invites
  language sql security definer set search_path = ''
as $$
  select private.workplace_create_invite(p_company_id, p_code, p_email, p_display_name, 'driver')
$$;

create function public.create_office_invite(
  p_code text default null,
  p_email text default null,
  p_display_name text default null,
  p_company_id uuid default null)
  returns public.driver_invites
  language sql security definer set search_path = ''
as $$
  select private.workplace_create_invite(p_company_id, p_code, p_email, p_display_name, 'office')
$$;

create function public.update_driver_details(
  p_user_id uuid default null,
  p_display_name text default null,
  p_phone text default null,
  p_licence_number text default null,
  p_licence_expiry text default null,
  p_emergency_contact_name text default null,
  p_emergency_contact_phone text default null,
  p_home_depot_id text default null,
  p_company_id uuid default null)
  returns void
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.workplace_office_company(p_company_id);
  v_user uuid := private.workplace_member(v_company, p_user_id);
  v_name text := coalesce(private.workplace_trim(p_display_name), '');
  v_expiry date;
begin
  if v_name = '' then
    perform private.refuse('A name is required.', '22023');
  end if;
  if p_licence_expiry is not null then
    begin
      if p_licence_expiry !~ '^\d{4}-\d{2}-\d{2}$' then
        raise invalid_datetime_format;
      end if;
      v_expiry := p_licence_expiry::date;
    exception when invalid_datetime_format or datetime_field_overflow then
      perform private.refuse('invalid input syntax for type date', '22007');
    end;
  end if;
  -- The id is compared as the text it was sent as, so text that is no id is a depot not found.
  if p_home_depot_id is not null and not exists (
    select 1 from public.depots d
    where d.company_id = v_company and d.id::text = p_home_depot_id) then
    perform private.refuse('That depot is not in this company.', '23503');
  end if;
  perform private.workplace_write_member(v_company, v_user, jsonb_build_object(
    'display_name', v_name,
    'phone', p_phone,
    'licence_number', p_licence_number,
    'licence_expiry', v_expiry,
    'emergency_contact_name', p_emergency_contact_name,
    'emergency_contact_phone', p_emergency_contact_phone,
    'home_depot_id', p_home_depot_id));
end;
$$;

create function public.update_driver_employment_profile(
  p_user_id uuid default null,
  p_employment_type text default null,
  p_contracted_hours_per_week numeric default null,
  p_annual_holiday_entitlement_hours numeric default null,
  p_company_id uuid default null)
  returns void
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.workplace_office_company(p_company_id);
  v_user uuid := private.workplace_member(v_company, p_user_id);
begin
  if p_employment_type is null or p_employment_type not in ('full_time', 'zero_hours') then
    perform private.refuse(
      format('invalid input value for enum: "%s"', coalesce(p_employment_type, '')), '22P02');
  end if;
  if p_contracted_hours_per_week < 0 or p_annual_holiday_entitlement_hours < 0 then
    perform private.refuse('Hours cannot be negative.', '22023');
  end if;
  perform private.workplace_write_member(v_company, v_user, jsonb_build_object(
    'employment_type', p_employment_type,
    'contracted_hours_per_week', p_contracted_hours_per_week,
    'annual_holiday_entitlement_hours', p_annual_holiday_entitlement_hours));
end;
$$;

create function public.update_driver_late_notification_exception(
  p_user_id uuid default null,
  p_skip_late_notifications boolean default null,
  p_company_id uuid default null)
  returns void
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.workplace_office_company(p_company_id);
  v_user uuid := private.workplace_member(v_company, p_user_id);
begin
  if p_skip_late_notifications is null then
    perform private.refuse('The exception needs a value.', '22023');
  end if;
  perform private.workplace_write_member(v_company, v_user,
    jsonb_build_object('skip_late_notifications', p_skip_late_notifications));
end;
$$;

-- The account owner never loses office access, whoever asks.
create function public.set_member_office_access(
  p_user_id uuid default null,
  p_enabled boolean default null,
  p_company_id uuid default null)
  returns void
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.workplace_office_company(p_company_id);
  v_user uuid := private.workplace_member(v_company, p_user_id);
begin
  if p_enabled is null then
    perform private.refuse('Office access needs a value.', '22023');
  end if;
  if not p_enabled and exists (
    select 1 from public.company_memberships m
    where m.company_id = v_company and m.user_id = v_user and coalesce(m.is_account_owner, false)) then
    perform private.refuse('The main company account keeps office access.', 'P0001');
  end if;
  update public.company_memberships m set office_access = p_enabled
  where m.company_id = v_company and m.user_id = v_user;
  update public.company_user_profiles c set office_access = p_enabled
  where c.company_id = v_company and c.user_id = v_user;
end;
$$;

-- The membership's active flag goes with the view's, so an inactive driver cannot sign in. The
-- name is kept as sent.
create function public.update_member_profile(
  p_user_id uuid default null,
  p_display_name text default null,
  p_is_active boolean default null,
  p_company_id uuid default null)
  returns void
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.workplace_office_company(p_company_id);
  v_user uuid := private.workplace_member(v_company, p_user_id);
begin
  update public.company_user_profiles c
  set display_name = coalesce(p_display_name, c.display_name),
      active = coalesce(p_is_active, c.active)
  where c.company_id = v_company and c.user_id = v_user;
  if p_is_active is not null then
    update public.company_memberships m set is_active = p_is_active
    where m.company_id = v_company and m.user_id = v_user;
  end if;
end;
$$;

create function public.ensure_plimsorra_profile()
  returns void
  language plpgsql security definer set search_path = ''
as $$
begin
  if auth.uid() is null then
    perform private.refuse('permission denied: sign in first', '42501');
  end if;
  perform private.workplace_ensure_profile();
end;
$$;

-- The founder's company, their owning office membership and their place in its members' view,
-- all at once: the session bootstrap that follows finds them as a member.
create function public.bootstrap_office_company(
  p_company_name text default null,
  p_display_name text default null,
  p_timezone text default null)
  returns public.companies
  language plpgsql security definer set search_path = ''
as $$
declare
  v_name text := coalesce(private.workplace_trim(p_company_name), '');
  v_zone text := coalesce(private.workplace_trim(p_timezone), '');
  v_display_name text := coalesce(private.workplace_trim(p_display_name), '');
  v_profile public.profiles;
  v_company public.companies;
begin
  if auth.uid() is null then
    perform private.refuse('permission denied: sign in first', '42501');
  end if;
  if v_name = '' then
    perform private.refuse('A company name is required.', '22023');
  end if;
  v_profile := private.workplace_ensure_profile();
  if v_display_name <> '' then
    perform private.workplace_write_member(null, auth.uid(),
      jsonb_build_object('display_name', v_display_name));
    v_profile.display_name := v_display_name;
  end if;
  if v_zone = '' then
    insert into public.companies (name, owner_id) values (v_name, auth.uid())
    returning * into v_company;
  else
    insert into public.companies (name, owner_id, timezone) values (v_name, auth.uid(), v_zone)
    returning * into v_company;
  end if;
  insert into public.company_memberships (company_id, user_id, role, is_account_owner, office_access)
  values (v_company.id, auth.uid(), 'office', true, true);
  perform private.workplace_join_view(v_company.id, v_profile, 'office', true);
  return v_company;
end;
$$;

-- Redeems an invite once: the account becomes a member of the inviting company in the invite's
-- role, appears among its members, and the invite is spent.
create function public.accept_driver_invite(p_code text default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_code text := coalesce(private.workplace_trim(p_code), '');
  v_invite public.driver_invites;
  v_role text;
  v_profile public.profiles;
  v_invited_name text;
  v_account_email text;
begin
  if auth.uid() is null then
    perform private.refuse('permission denied: sign in first', '42501');
  end if;
  -- Locked, so two accounts redeeming one code at once cannot both succeed.
  select * into v_invite from public.driver_invites i
  where v_code <> '' and i.code = v_code
  for update;
  if not found then
    perform private.refuse('Invalid or inactive invite code.', 'P0001');
  end if;
  -- Looked at first: a redemption repeated after its answer was lost finds the invite spent,
  -- and the device tells it apart from a refusal by this sentence.
  if exists (
    select 1 from public.company_memberships m
    where m.company_id = v_invite.company_id and m.user_id = auth.uid()) then
    perform private.refuse('You are already a member of this company.', 'P0001');
  end if;
  if v_invite.accepted_by is not null then
    perform private.refuse('This invite code cannot be reused.', 'P0001');
  end if;
  if not coalesce(v_invite.is_active, false) then
    perform private.refuse('Invalid or inactive invite code.', 'P0001');
  end if;
  if v_invite.expires_at < private.clock_now() then
    perform private.refuse('This invite has expired.', 'P0001');
  end if;
  -- An invite made for an address is for the account of that address only.
  select coalesce(u.email, nullif(auth.jwt() ->> 'email', '')) into v_account_email
  from (select 1) one
  left join auth.users u on u.id = auth.uid();
  if coalesce(lower(private.workplace_trim(v_invite.email)), '') <> ''
     and coalesce(lower(private.workplace_trim(v_account_email)), '')
       <> lower(private.workplace_trim(v_invite.email)) then
    perform private.refuse('This invite is for a different email address.', 'P0001');
  end if;
  v_role := case when v_invite.membership_role = 'office' then 'office' else 'driver' end;
  v_profile := private.workplace_ensure_profile();
  v_invited_name := coalesce(private.workplace_trim(v_invite.display_name), '');
  if coalesce(private.workplace_trim(v_profile.display_name), '') = '' and v_invited_name <> '' then
    perform private.workplace_write_member(null, auth.uid(),
      jsonb_build_object('display_name', v_invited_name));
    v_profile.display_name := v_invited_name;
  end if;
  insert into public.company_memberships (company_id, user_id, role, office_access)
  values (v_invite.company_id, auth.uid(), v_role, v_role = 'office');
  perform private.workplace_join_view(v_invite.company_id, v_profile, v_role, false);
  update public.driver_invites i
  set is_active = false, accepted_by = auth.uid(), accepted_at = private.clock_now(),
      updated_at = private.clock_now()
  where i.id = v_invite.id;
  return jsonb_build_object('ok', true);
end;
$$;

-- Answered before sign-in, from the code alone: whether it may be redeemed, and where to.
create function public.preview_driver_invite(p_code text default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_invite public.driver_invites;
begin
  select * into v_invite from public.driver_invites i where i.code = coalesce(p_code, '');
  if not found then
    return jsonb_build_object('valid', false, 'reason', 'invalid_code');
  end if;
  if not coalesce(v_invite.is_active, false) then
    return jsonb_build_object('valid', false, 'reason', 'inactive');
  end if;
  if v_invite.expires_at < private.clock_now() then
    return jsonb_build_object('valid', false, 'reason', 'expired');
  end if;
  return jsonb_build_object(
    'valid', true,
    'company_name', (select c.name from public.companies c where c.id = v_invite.company_id),
    'invite_email', v_invite.email,
    'display_name', v_invite.display_name);
end;
$$;

revoke all on function private.workplace_trim(text) from public;
revoke all on function private.workplace_office_company(uuid) from public;
revoke all on function private.workplace_member(uuid, uuid) from public;
revoke all on function private.workplace_write_member(uuid, uuid, jsonb) from public;
revoke all on function private.workplace_ensure_profile() from public;
revoke all on function private.workplace_join_view(uuid, public.profiles, text, boolean) from public;
revoke all on function private.workplace_create_invite(uuid, text, text, text, text) from public;

revoke all on function public.create_driver_invite(text, text, text, uuid) from public, anon;
revoke all on function public.create_office_invite(text, text, text, uuid) from public, anon;
revoke all on function public.update_driver_details(uuid, text, text, text, text, text, text, text,
  uuid) from public, anon;
revoke all on function public.update_driver_employment_profile(uuid, text, numeric, numeric, uuid)
  from public, anon;
revoke all on function public.update_driver_late_notification_exception(uuid, boolean, uuid)
  from public, anon;
revoke all on function public.set_member_office_access(uuid, boolean, uuid) from public, anon;
revoke all on function public.update_member_profile(uuid, text, boolean, uuid) from public, anon;
revoke all on function public.ensure_plimsorra_profile() from public, anon;
revoke all on function public.bootstrap_office_company(text, text, text) from public, anon;
revoke all on function public.accept_driver_invite(text) from public, anon;
revoke all on function public.preview_driver_invite(text) from public, anon;

grant execute on function public.create_driver_invite(text, text, text, uuid) to authenticated;
grant execute on function public.create_office_invite(text, text, text, uuid) to authenticated;
grant execute on function public.update_driver_details(uuid, text, text, text, text, text, text,
  text, uuid) to authenticated;
grant execute on function public.update_driver_employment_profile(uuid, text, numeric, numeric,
  uuid) to authenticated;
grant execute on function public.update_driver_late_notification_exception(uuid, boolean, uuid)
  to authenticated;
grant execute on function public.set_member_office_access(uuid, boolean, uuid) to authenticated;
grant execute on function public.update_member_profile(uuid, text, boolean, uuid) to authenticated;
grant execute on function public.ensure_plimsorra_profile() to authenticated;
grant execute on function public.bootstrap_office_company(text, text, text) to authenticated;
grant execute on function public.accept_driver_invite(text) to authenticated;
-- The invitee reads the preview on the sign-up screen, before they have an account.
grant execute on function public.preview_driver_invite(text) to anon, authenticated;
