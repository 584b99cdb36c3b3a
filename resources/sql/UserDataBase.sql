-- Operator accounts and the permission flags of the two lower classes. The program runs
-- these same statements, one by one, when it finds either table missing.
create table user_table(name varchar(32) primary key,password varchar(32),usertype int,createtime datetime,psdforsuper varchar(32));
insert into user_table values('admin','2716',1,datetime(),'2716');
insert into user_table values('LogOut','',0,datetime(),'');
create table permission_table(name varchar(32)primary key,optype char);
insert into permission_table values('operator','0 0 0 0 0 0 0');
insert into permission_table values('LimitUser','0 0 0 0 0 0 0');
