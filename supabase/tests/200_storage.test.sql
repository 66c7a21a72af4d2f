-- Who reaches an object in each bucket: every kind of caller tries to read, add beside, change
-- and remove one object per bucket, as the hosted storage service runs those commands for them.
-- Each attempt is undone, so every caller meets the same objects.
begin;
select plan(188);

-- Workplace A (the objects' own) and workplace B.
--   a1: office of A    a2: the driver the objects belong to    a3: another driver of A
--   b1: office of B    a9: former office member of A           c1: no workplace
insert into auth.users (id)
values
    ('00000000-0000-4000-8000-0000000000a1'), ('00000000-0000-4000-8000-0000000000a2'),
    ('00000000-0000-4000-8000-0000000000a3'), ('00000000-0000-4000-8000-0000000000b1'),
    ('00000000-0000-4000-8000-0000000000a9'), ('00000000-0000-4000-8000-0000000000c1');
insert into public.profiles (id) select id from auth.users;
insert into public.companies (id, name)
values
    ('aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa', 'Solent Freight'),
    ('bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb', 'Tamar Haulage');
insert into public.company_memberships (company_id, user_id, role, is_active)
values
    ('aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa', '00000000-0000-4000-8000-0000000000a1', 'office', true),
    ('aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa', '00000000-0000-4000-8000-0000000000a2', 'driver', true),
    ('aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa', '00000000-0000-4000-8000-0000000000a3', 'driver', true),
    ('bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb', '00000000-0000-4000-8000-0000000000b1', 'office', true),
    ('aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa', '00000000-0000-4000-8000-0000000000a9', 'office', false);

-- One object per bucket in workplace A's folder, named as the app names them; the
-- driver-specific ones belong to driver a2. New objects are tried beside each, in its folder.
create temporary table stored_object (bucket text primary key, name text not null, beside text not null);
insert into stored_object (bucket, name, beside)
values
    ('defect-evidence',
     'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa/defects/d0000000-0000-4000-8000-000000000001/photo.jpg',
     'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa/defects/d0000000-0000-4000-8000-000000000001/second.jpg'),
    ('company-documents',
     'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa/documents/d0000000-0000-4000-8000-000000000002/handbook.pdf',
     'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa/documents/d0000000-0000-4000-8000-000000000003/rules.pdf'),
    ('driver-availability-evidence',
     'companies/aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa/driver-availability/00000000-0000-4000-8000-0000000000a2/d0000000-0000-4000-8000-000000000004/sick note.pdf',
     'companies/aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa/driver-availability/00000000-0000-4000-8000-0000000000a2/d0000000-0000-4000-8000-000000000004/letter.pdf'),
    ('vehicle-documents',
     'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa/d0000000-0000-4000-8000-000000000005/d0000000-0000-4000-8000-000000000006/d0000000-0000-4000-8000-000000000007',
     'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa/d0000000-0000-4000-8000-000000000005/d0000000-0000-4000-8000-000000000006/d0000000-0000-4000-8000-000000000008'),
    ('driver-compliance-evidence',
     'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa/00000000-0000-4000-8000-0000000000a2/d0000000-0000-4000-8000-000000000009/d0000000-0000-4000-8000-00000000000a',
     'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa/00000000-0000-4000-8000-0000000000a2/d0000000-0000-4000-8000-000000000009/d0000000-0000-4000-8000-00000000000b');
insert into storage.objects (bucket_id, name, owner_id)
select bucket, name, '00000000-0000-4000-8000-0000000000a2' from stored_object;

create temporary table caller (name text primary key, user_id uuid);
insert into caller (name, user_id)
values
    ('office member', '00000000-0000-4000-8000-0000000000a1'),
    ('owning driver', '00000000-0000-4000-8000-0000000000a2'),
    ('other driver', '00000000-0000-4000-8000-0000000000a3'),
    ('office of another workplace', '00000000-0000-4000-8000-0000000000b1'),
    ('former member', '00000000-0000-4000-8000-0000000000a9'),
    ('user without a workplace', '00000000-0000-4000-8000-0000000000c1'),
    ('anon', null),
    ('service role', null);

-- Runs one command as the caller and answers 'allowed' when it reached a row, 'refused' when it
-- reached none or row security stopped it, or else the error it failed with. The command is
-- undone with the caller's role and claims. As the storage service does for the removals it makes
-- on a caller's behalf, the command may delete rows (storage.allow_delete_query).
create function pg_temp.attempt(p_caller text, p_command text) returns text
    language plpgsql
    as $$
declare
    caller_id uuid := (select c.user_id from caller c where c.name = p_caller);
    reached bigint;
    outcome text;
begin
    begin
        if p_caller = 'anon' then
            perform tests.act_as_anon();
        elsif p_caller = 'service role' then
            perform tests.act_as_service();
        else
            perform tests.act_as(caller_id);
        end if;
        perform set_config('storage.allow_delete_query', 'true', true);
        execute p_command;
        get diagnostics reached = row_count;
        outcome := case when reached > 0 then 'allowed' else 'refused' end;
        raise exception using errcode = 'P0001', message = 'undo the attempt';
    exception
        when insufficient_privilege then
            outcome := 'refused';
        when raise_exception then
            outcome := coalesce(outcome, 'error: ' || sqlerrm);
        when others then
            outcome := 'error: ' || sqlstate || ' ' || sqlerrm;
    end;
    perform tests.act_as_owner();
    return outcome;
end
$$;

-- Each command as the storage service runs it on the bucket's object (or beside it, to add one).
create function pg_temp.command_on(p_command text, p_bucket text) returns text
    language sql
    as $$
    select case p_command
        when 'select' then format(
            'select 1 from storage.objects where bucket_id = %L and name = %L', s.bucket, s.name)
        when 'insert' then format(
            'insert into storage.objects (bucket_id, name, owner_id) values (%L, %L, auth.uid()::text)',
            s.bucket, s.beside)
        when 'update' then format(
            'update storage.objects set metadata = ''{"size": 1}'', updated_at = now() '
            'where bucket_id = %L and name = %L', s.bucket, s.name)
        when 'delete' then format(
            'delete from storage.objects where bucket_id = %L and name = %L', s.bucket, s.name)
    end
    from stored_object s
    where s.bucket = p_bucket
$$;

-- Who reaches the object in each bucket. One rule covers every command: whoever may read an
-- object may sign a link to it, and whoever may add one may also replace or remove it.
create temporary table reach (bucket text, caller text, expected text);
insert into reach (bucket, caller, expected)
select b.bucket, c.name,
    case
        when c.name in ('office member', 'service role') then 'allowed'
        when c.name = 'owning driver' and b.bucket <> 'vehicle-documents' then 'allowed'
        when c.name = 'other driver' and b.bucket in ('defect-evidence', 'company-documents')
            then 'allowed'
        else 'refused'
    end
from stored_object b
cross join caller c;

select is(pg_temp.attempt(r.caller, pg_temp.command_on(k.command, r.bucket)), r.expected,
          format('%s: %s on the %s object %s', r.caller, k.command, r.bucket, r.expected))
from reach r
cross join (values (1, 'select'), (2, 'insert'), (3, 'update'), (4, 'delete')) as k (position, command)
order by r.bucket, k.position, r.caller;

select results_eq(
    $$ select id, name, public from storage.buckets order by id $$,
    $$ values ('company-documents', 'company-documents', false),
              ('defect-evidence', 'defect-evidence', false),
              ('driver-availability-evidence', 'driver-availability-evidence', false),
              ('driver-compliance-evidence', 'driver-compliance-evidence', false),
              ('vehicle-documents', 'vehicle-documents', false) $$,
    'the five buckets exist and none serves its files without a check');
select policies_are('storage', 'objects', array[
        'defect-evidence for members', 'company-documents for members',
        'driver-availability-evidence for office or own driver', 'vehicle-documents for office',
        'driver-compliance-evidence for office or own driver'],
    'storage.objects has one policy per bucket and no other');
select ok((select relrowsecurity from pg_class where oid = 'storage.objects'::regclass),
          'row security is on for storage.objects');

-- The other driver (a3) also drives for workplace B.
insert into public.company_memberships (company_id, user_id, role)
values ('bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb', '00000000-0000-4000-8000-0000000000a3', 'driver');

-- The edges of the rules, each as one caller's command.
create temporary table edge (caller text, command text, expected text, why text);
insert into edge (caller, command, expected, why)
select e.caller, format(e.command, variadic e.arguments), e.expected, e.why
from (values
    -- A change is checked against the object's new name and bucket.
    ('office member', 'update storage.objects set name = %L where bucket_id = %L and name = %L',
     array['bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb/defects/d0000000-0000-4000-8000-000000000001/photo.jpg',
           'defect-evidence', (select name from stored_object where bucket = 'defect-evidence')],
     'refused', 'a member cannot move an object into another workplace''s folder'),
    ('owning driver', 'update storage.objects set name = replace(name, %L, %L) where bucket_id = %L and name = %L',
     array['00000000-0000-4000-8000-0000000000a2', '00000000-0000-4000-8000-0000000000a3',
           'driver-compliance-evidence',
           (select name from stored_object where bucket = 'driver-compliance-evidence')],
     'refused', 'a driver cannot move their evidence into another driver''s folder'),
    ('other driver', 'update storage.objects set bucket_id = %L where bucket_id = %L and name = %L',
     array['vehicle-documents', 'defect-evidence',
           (select name from stored_object where bucket = 'defect-evidence')],
     'refused', 'a driver cannot move a workplace object into the office''s bucket'),
    ('office member', 'update storage.objects set bucket_id = %L where bucket_id = %L and name = %L',
     array['vehicle-documents', 'defect-evidence',
           (select name from stored_object where bucket = 'defect-evidence')],
     'allowed', 'the office moves a workplace object into a bucket its rule grants it'),
    -- A driver's own folder is theirs in each workplace they actively work for, and no other.
    ('other driver', 'insert into storage.objects (bucket_id, name) values (%L, %L)',
     array['driver-compliance-evidence',
           'bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb/00000000-0000-4000-8000-0000000000a3/r/e'],
     'allowed', 'a driver files evidence in their own folder of a second workplace'),
    ('other driver', 'insert into storage.objects (bucket_id, name) values (%L, %L)',
     array['driver-compliance-evidence',
           'cccccccc-cccc-4ccc-8ccc-cccccccccccc/00000000-0000-4000-8000-0000000000a3/r/e'],
     'refused', 'a driver cannot file evidence in their folder of a workplace they are not in'),
    ('former member', 'insert into storage.objects (bucket_id, name) values (%L, %L)',
     array['driver-availability-evidence',
           'companies/aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa/driver-availability/00000000-0000-4000-8000-0000000000a9/r/note.pdf'],
     'refused', 'a former member cannot file availability evidence in their own folder'),
    -- The office files a driver's evidence anywhere in its workplace's folder.
    ('office member', 'insert into storage.objects (bucket_id, name) values (%L, %L)',
     array['driver-compliance-evidence', 'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa/licence.pdf'],
     'allowed', 'the office files compliance evidence in no driver''s folder'),
    ('office member', 'insert into storage.objects (bucket_id, name) values (%L, %L)',
     array['driver-compliance-evidence',
           'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa/not-a-driver/d0000000-0000-4000-8000-000000000009/e'],
     'allowed', 'the office files compliance evidence in a driver folder that is no id'),
    ('owning driver', 'insert into storage.objects (bucket_id, name) values (%L, %L)',
     array['driver-compliance-evidence', 'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa/licence.pdf'],
     'refused', 'a driver cannot file compliance evidence in no driver''s folder'),
    ('owning driver', 'insert into storage.objects (bucket_id, name) values (%L, %L)',
     array['driver-compliance-evidence',
           'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa/not-a-driver/d0000000-0000-4000-8000-000000000009/e'],
     'refused', 'a driver cannot file compliance evidence in a driver folder that is no id'),
    -- Paths outside a workplace's folder, or laid out otherwise than the bucket's own, are the
    -- service role's alone; a folder that is no id refuses rather than fails.
    ('office member', 'insert into storage.objects (bucket_id, name) values (%L, %L)',
     array['defect-evidence', 'photo.jpg'],
     'refused', 'nobody signed in files a photo at the top of the bucket'),
    ('service role', 'insert into storage.objects (bucket_id, name) values (%L, %L)',
     array['defect-evidence', 'photo.jpg'],
     'allowed', 'the service role files outside any workplace''s folder'),
    ('office member', 'insert into storage.objects (bucket_id, name) values (%L, %L)',
     array['defect-evidence', 'not-a-workplace/defects/photo.jpg'],
     'refused', 'nobody signed in files under a first folder that is no id'),
    ('owning driver', 'insert into storage.objects (bucket_id, name) values (%L, %L)',
     array['company-documents', 'cccccccc-cccc-4ccc-8ccc-cccccccccccc/documents/x/rules.pdf'],
     'refused', 'nobody signed in files in the folder of no workplace'),
    ('owning driver', 'insert into storage.objects (bucket_id, name) values (%L, %L)',
     array['driver-availability-evidence',
           'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa/driver-availability/00000000-0000-4000-8000-0000000000a2/r/note.pdf'],
     'refused', 'availability evidence outside companies/ is refused'),
    ('office member', 'insert into storage.objects (bucket_id, name) values (%L, %L)',
     array['driver-availability-evidence',
           'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa/driver-availability/00000000-0000-4000-8000-0000000000a2/r/note.pdf'],
     'refused', 'availability evidence outside companies/ is refused to the office too'),
    ('owning driver', 'insert into storage.objects (bucket_id, name) values (%L, %L)',
     array['driver-availability-evidence',
           'elsewhere/aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa/driver-availability/00000000-0000-4000-8000-0000000000a2/r/note.pdf'],
     'refused', 'availability evidence under a folder other than companies/ is refused'),
    ('owning driver', 'insert into storage.objects (bucket_id, name) values (%L, %L)',
     array['driver-availability-evidence',
           'companies/aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa/elsewhere/00000000-0000-4000-8000-0000000000a2/r/note.pdf'],
     'refused', 'availability evidence outside driver-availability/ is refused'),
    ('office member', 'insert into storage.objects (bucket_id, name) values (%L, %L)',
     array['driver-availability-evidence',
           'companies/aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa/elsewhere/00000000-0000-4000-8000-0000000000a2/r/note.pdf'],
     'refused', 'availability evidence outside driver-availability/ is refused to the office too'),
    -- A name the policy cannot read as a workplace folder still reaches nothing of one.
    ('office member', 'select 1 from storage.objects where bucket_id = %L and name = %L',
     array['vehicle-documents', (select name from stored_object where bucket = 'vehicle-documents')],
     'allowed', 'the office reads a vehicle document'),
    ('user without a workplace', 'select 1 from storage.objects where bucket_id <> %L and name like %L',
     array['none', '%'],
     'refused', 'a user without a workplace lists nothing in any bucket'),
    ('office of another workplace', 'select 1 from storage.objects where name like %L',
     array['%aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa%'],
     'refused', 'another workplace''s office lists nothing of this workplace')
) as e (caller, command, arguments, expected, why);

select is(pg_temp.attempt(caller, command), expected, format('%s: %s', caller, why))
from edge;

-- Without the storage service, a delete would leave the object's file behind: it is refused to
-- every caller, the service role's key too.
select tests.act_as_service();
select throws_ok('delete from storage.objects where bucket_id = ''defect-evidence''', '42501',
                 'Direct deletion from storage tables is not allowed. Use the Storage API instead.',
                 'the service role deletes no object but through the storage service');
select tests.act_as('00000000-0000-4000-8000-0000000000a1');
select throws_ok('delete from storage.buckets where id = ''defect-evidence''', '42501',
                 'Direct deletion from storage tables is not allowed. Use the Storage API instead.',
                 'an office member deletes no bucket but through the storage service');
select tests.act_as_owner();

select * from finish();
rollback;
